#!/usr/bin/env bash
# Makes the seed corpora under fuzz/corpus/<target>/ from the demo data
# (tools/make_demo_data) and the cases the tests know. Each seed is small
# (a few KB at most): the fuzzers grow the rest. Usage:
#   tools/make_fuzz_corpus.sh [MAKE_DEMO_DATA]   (default build/tools/make_demo_data)
# The k2cfg of the same build tree (MAKE_DEMO_DATA's ../k2cfg) exports a
# demo screen as .ANS art.
set -euo pipefail
cd "$(dirname "$0")/.."
maker=${1:-build/tools/make_demo_data}
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$maker" "$demo"
out=fuzz/corpus

seed() {  # seed TARGET NAME: the seed's bytes come from standard input
  mkdir -p "$out/$1"
  cat >"$out/$1/$2"
}
keys='\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1bOP\x1b[15~\x1b1\r\t\x7f\x08'

for f in NODE1.DAT NODE2.DAT; do seed fuzz_node_file "$f" <"$demo/$f"; done
seed fuzz_node_file empty </dev/null
seed fuzz_varlist demo <"$demo/VARLIST.DAT"
printf '`t07 Gulls fed\r\n`p02 Gold stolen\r\n`t00 zero\r\n`t100 too far\r\n`p99 %s\r\n' \
  "$(head -c 80 /dev/zero | tr '\0' 'N')" | seed fuzz_varlist cases
seed fuzz_textfile demo-node <"$demo/NODE1.DAT"
printf 'Line one\r\nno end\x1aafter the end\r\n' | seed fuzz_textfile ctrl-z
seed fuzz_print demo-varlist <"$demo/VARLIST.DAT"
printf '`r0`c  `r1`%%KELP II`r0`\\`2(`%%G`2)ame\x1b[1;33mANSI\x1b[2J\x1b[10;5H`' | seed fuzz_print codes
printf "$keys" | seed fuzz_keydecode keys
printf '\xc3\xa9\xe2\x96\x91\xe2\x99\xa5\x1b\x1bx\x1b[' | seed fuzz_keydecode utf8-and-cut
seed fuzz_update_tmp demo <"$demo/UPDATE.TMP"
printf '\x0c\x07\0\0\0\0\0\xff\x0b\0\0\0\0\0' | seed fuzz_update_tmp two-records
head -c 2386 "$demo/TRADER.DAT" | seed fuzz_trader demo-two-accounts
head -c 600 "$demo/TRADER.DAT" | seed fuzz_trader partial
{ head -c 64 "$demo/TRADER.DAT"; printf 'C12,500\rO99999999999\rF7\r200\r\r]K[S' ; } | seed fuzz_player_editor demo
head -c 1224 "$demo/ITEMS.DAT" | seed fuzz_item_editor demo-items
{ head -c 408 "$demo/ITEMS.DAT"; printf '[H1,234,567\r]]AName\rQ'; } | seed fuzz_item_editor keys
head -c 4096 "$demo/WORLD.DAT" | seed fuzz_world demo-world
{ printf '\x1b[C\r\r'; printf 'tF2\r'; printf '\x1b[B'; } | seed fuzz_world keys
head -c 4096 "$demo/MAP.DAT" | seed fuzz_map_screen demo-screen
head -c 4096 "$demo/MAP.DAT" | seed fuzz_screen_editor demo-screen
printf 'Hello\r12,345\r\x1b[D\x1b[3~x\r$FF\r-5\r' | seed fuzz_fields keys
# The whole program: demo files first (the front of an input becomes the
# files), then the keys of a visit to each editor.
{ cat "$demo/NODE1.DAT" "$demo/VARLIST.DAT"; head -c 1193 "$demo/TRADER.DAT"
  printf 'GB250\rD30\rQUO12\r]QI]H99\rQW\x1b[C\x1b[B\rqDSQ2Lantern\rQQ'; } | seed fuzz_program demo-visit
printf 'GQUQIQWqD SQQ' | seed fuzz_program menu-only
# Mouse reports (SGR): a click, a drag and its release, the wheel, a cut one.
printf '\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<64;1;1M\x1b[<0;9' |
  seed fuzz_mouse click-drag-wheel
printf '\x1b[M !!\x1b[<2;80;25M\x1b[A' | seed fuzz_mouse x10-and-right-button
# .ANS art: a demo screen as the program exports it, and hand-made art with
# cursor moves, bright and blinking colours, a tab and a SAUCE record.
mkdir -p "$out/fuzz_ansi_art"
"$(dirname "$maker")/../k2cfg" -d "$demo" --export-ansi 1 "$out/fuzz_ansi_art/demo-screen-1.ans" >/dev/null
printf '\x1b[0;1;33;44mKelp\x1b[5;31m!\x1b[10;20H\xb0\xb1\xb2\x1b[2C\t\x1b[1A\x1b[s\x1b[u\x1b[K\r\n\x1a' |
  seed fuzz_ansi_art hand-made
{ printf '\x1b[2J\x1b[40;37mhi\x1a'; printf 'SAUCE00%-35s' 'Kelp'; head -c 86 /dev/zero; } |
  seed fuzz_ansi_art sauce
echo "corpora in $out:"; du -sh "$out"/* | sort -k2
