#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for SECONDS with its
# seed corpus, merging what it found back into the corpus. Usage:
#   tools/fuzz.sh [SECONDS] [TARGET...]         (default 60 s, every target)
# TARGET is a name (fuzz_world or world). K2_FUZZ_CORPUS names the corpus
# root (relative or absolute; default fuzz/corpus), K2_FUZZ_BUILD the build
# tree (default build-fuzz), K2_FUZZ_JOBS the build jobs. A finding (crash,
# sanitizer report, time-out) stops the script non-zero, with the input that
# caused it in the findings directory it names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2;; esac
corpus_root=${K2_FUZZ_CORPUS:-$root/fuzz/corpus}
corpus_root=$(mkdir -p "$corpus_root" && cd "$corpus_root" && pwd)
build=${K2_FUZZ_BUILD:-$root/build-fuzz}

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_FUZZ=ON \
  -DK2_TESTS=OFF -DK2_BENCH=OFF >/dev/null
cmake --build "$build" -j "${K2_FUZZ_JOBS:-$(nproc)}"

targets=()
if [ $# -eq 0 ]; then
  for t in "$build"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
else
  for t in "$@"; do targets+=("fuzz_${t#fuzz_}"); done
fi

findings=$(mktemp -d "${TMPDIR:-/tmp}/k2fuzz-findings-XXXXXX")
status=0
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  [ -x "$binary" ] || { echo "no target $target" >&2; status=2; continue; }
  corpus=$corpus_root/$target
  fresh=$(mktemp -d "${TMPDIR:-/tmp}/k2fuzz-new-XXXXXX")
  mkdir -p "$corpus"
  log=$findings/$target.log
  echo "-- $target for ${seconds}s (corpus $corpus)"
  # New inputs go to a fresh directory; the seeds are read, never changed.
  if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$fresh" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "FINDING in $target: see $findings"
    status=1
  fi
  grep -E 'stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$log" || true
  # Keep what adds coverage: merge the new inputs into the corpus.
  if [ -n "$(ls -A "$fresh")" ]; then
    "$binary" -merge=1 -rss_limit_mb=2048 "$corpus" "$fresh" >>"$log" 2>&1 || true
  fi
  rm -rf "$fresh"
  [ $status -eq 1 ] && break
done
[ $status -eq 0 ] && rm -rf "$findings"
exit $status
