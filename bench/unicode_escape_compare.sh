#!/usr/bin/env bash
# Times `-U escape` (and the other -U displays) of quarrow-strings against
# GNU strings on 256 MiB of this machine's programs and libraries and on the
# .mo catalogues under /usr/share/locale, which are mostly UTF-8 text.
# GNU strings 2.40 -U escape crashes (SIGSEGV) some 57,000 lines into a large
# file, but not when the same bytes come as many files of 1 MiB: both tools
# read those pieces in one call, and their outputs must be equal. Our time on
# the whole file is given too. Ratios are of best user+system CPU seconds of
# RUNS rounds, the tools taking turns, output written to a file.
#   bench/unicode_escape_compare.sh [RUNS] [DISPLAY...]   (3, escape)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
shift || true
displays=("$@")
[ ${#displays[@]} -gt 0 ] || displays=(escape)
bin="$root/build/bin"
programs="$root/bench/data/binaries-256m.bin"
[ -x "$bin/quarrow-strings" ] || { echo "build quarrow-strings first" >&2; exit 2; }
[ -f "$programs" ] || { echo "run bench/find_compare.sh once to make $programs" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/programs" "$work/catalogues"
(cd "$work/programs" && split -b 1M "$programs" piece.)
find /usr/share/locale -name '*.mo' -print0 | LC_ALL=C sort -z | xargs -0 cat >"$work/catalogues.bin"
(cd "$work/catalogues" && split -b 1M "$work/catalogues.bin" piece.)

cpu() {  # best user+system seconds of the command over $runs runs
  local best=""
  for _ in $(seq "$runs"); do
    local t
    t=$( { /usr/bin/time -f '%U %S' bash -c "$1" >/dev/null; } 2>&1 | tail -1 | awk '{ print $1 + $2 }')
    best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { print (a < b) ? a : b }')
  done
  echo "$best"
}

printf '%-11s %-8s %10s %10s %10s %8s\n' input display gnu-pieces ours-pieces ours-whole ratio
for input in programs catalogues; do
  whole="$programs"
  [ "$input" = catalogues ] && whole="$work/catalogues.bin"
  for display in "${displays[@]}"; do
    strings -a -U "$display" "$work/$input"/piece.* >"$work/gnu.txt"
    "$bin/quarrow-strings" -a -U "$display" "$work/$input"/piece.* >"$work/ours.txt"
    cmp -s "$work/gnu.txt" "$work/ours.txt" || { echo "$input -U $display: outputs differ" >&2; exit 1; }
    gnu=$(cpu "strings -a -U $display '$work/$input'/piece.* >'$work/gnu.txt'")
    pieces=$(cpu "'$bin/quarrow-strings' -a -U $display '$work/$input'/piece.* >'$work/ours.txt'")
    one=$(cpu "'$bin/quarrow-strings' -a -U $display '$whole' >'$work/ours.txt'")
    printf '%-11s %-8s %10s %10s %10s %7.1fx\n' "$input" "$display" "$gnu" "$pieces" "$one" \
      "$(awk -v g="$gnu" -v o="$pieces" 'BEGIN { print g / o }')"
  done
done
