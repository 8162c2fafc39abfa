#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, the suite
# again under AddressSanitizer + UndefinedBehaviorSanitizer, the tests of the
# code that runs a second thread under ThreadSanitizer, and the fuzzers for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in cmake ninja-build g++ clang python3 libclang-rt-14-dev libgtest-dev libbenchmark-dev libvterm-dev libansilove-dev libtomlplusplus-dev libpng-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi

echo "== includes point down"
python3 tools/check_includes.py

jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee -a "$summary"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK2_SANITIZE=ON -DK2_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Werror
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee -a "$summary"

echo "== the tests of the program's threads under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK2_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -Werror" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target k2tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R '^(GameText|Signals)' | tee -a "$summary"

echo "== fuzz (time-bounded)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_FUZZ=ON \
  -DK2_TESTS=OFF -DK2_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
seconds=${K2_FUZZ_SECONDS:-30}
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  echo "-- $(basename "$target") for ${seconds}s"
  log=$(mktemp)
  # New inputs go to a fresh directory; the seed corpus is only read (by its
  # full path: the targets work in a scratch directory of their own).
  seeds=$PWD/fuzz/corpus/$(basename "$target")
  [ -d "$seeds" ] || seeds=
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    "$(mktemp -d)" $seeds >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz target $(basename "$target") failed"
    exit 1
  fi
  tail -n 4 "$log"
done
total=0
for n in $(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$summary"); do total=$((total + n)); done
echo "== all tests passed (plain, ASan+UBSan, TSan), fuzzers clean"
echo "summary: ${total} passed, 0 failed"
