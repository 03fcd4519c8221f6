#!/usr/bin/env bash
# Times cat, GNU strings -a (for comparison only) and quarrow-scan on the same
# files, several runs each, and prints medians, ratios and peak memory; and
# the window's own scan (offscreen) against quarrow-scan's on the mixed corpus,
# at width 80 and at one row a byte.
#   bench/compare.sh [RUNS] [OLD_QUARROW_SCAN]
# RUNS defaults to 5; it needs a Release build in build/. OLD_QUARROW_SCAN, a
# quarrow-scan built from an earlier commit, is timed in the same rounds, so
# the before and after columns share the machine's load.
# The corpora are made once into bench/data/ (not in git): quarrow-bench-data
# writes the 1 GiB mixed and zero files, the 4 GiB file is the mixed corpus
# four times over, and binaries-256m.bin is 256 MiB of this machine's own
# programs and libraries (ELF files from /usr/bin and /usr/lib, taken in turn).
# On binaries-256m quarrow-scan also runs with -z (looking inside compressed
# data), whose cost on such files is mostly the stream-start finder.
# The tools run in turn within each round, so a change of load in the middle
# of a run touches them all alike.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
old="${2:-}"
bin="$root/build/bin"
data="$root/bench/data"

if [ ! -x "$bin/quarrow-scan" ] || [ ! -x "$bin/quarrow-bench-data" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j2 --target quarrow-scan quarrow-bench-data >/dev/null
fi
if [ ! -f "$data/mixed-1g.bin" ] || [ ! -f "$data/zeros-1g.bin" ]; then
  "$bin/quarrow-bench-data" "$data"
fi
if [ ! -f "$data/mixed-4g.bin" ]; then
  cat "$data/mixed-1g.bin" "$data/mixed-1g.bin" "$data/mixed-1g.bin" "$data/mixed-1g.bin" >"$data/mixed-4g.bin"
fi

# Programs and libraries in turn, in name order, whole files until 256 MiB.
make_binaries() {
  local out="$1" want=$((256 << 20)) part="$1.part" f
  : >"$part"
  while IFS= read -r f; do
    [ -n "$f" ] && [ -r "$f" ] || continue
    [ "$(head -c 4 "$f" | tr -d '\0')" = $'\x7fELF' ] || continue
    cat "$f" >>"$part"
    [ "$(stat -c %s "$part")" -ge "$want" ] && break
  done < <(paste -d'\n' <(find /usr/bin -type f -size +16k 2>/dev/null | LC_ALL=C sort) \
                        <(find /usr/lib -type f -size +16k 2>/dev/null | LC_ALL=C sort))
  truncate -s "$want" "$part"
  mv "$part" "$out"
}
[ -f "$data/binaries-256m.bin" ] || make_binaries "$data/binaries-256m.bin"

scan_args=(--max-lines=2147483647)
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs one tool once on a file; appends "microseconds rss_kib" to $data/.times.<tool>.
run_once() {
  local tool="$1" file="$2" t0 t1
  local cmd
  case "$tool" in
    cat) cmd=(cat "$file") ;;
    strings) cmd=(strings -a "$file") ;;
    quarrow-scan) cmd=("$bin/quarrow-scan" "${scan_args[@]}" "$file") ;;
    quarrow-scan-z) cmd=("$bin/quarrow-scan" -z "${scan_args[@]}" "$file") ;;
    quarrow-scan-old) cmd=("$old" "${scan_args[@]}" "$file") ;;
    strings-[slb]) cmd=(strings -a -e "${tool#strings-}" "$file") ;;
    quarrow-strings-*) cmd=("$bin/quarrow-scan" --strings --printable -e "${tool#quarrow-strings-}" "$file") ;;
  esac
  t0=$(date +%s%N)
  /usr/bin/time -f %M -o "$data/.rss" "${cmd[@]}" >/dev/null
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 )) $(tail -1 "$data/.rss")" >>"$data/.times.$tool"
}

# The real window (offscreen) scanning a file with "max lines" 2147483647 and
# the given width: the time from the click to the painted list, as the
# program measures it, so the start of Qt is not counted.
run_window() {
  local tool="$1" file="$2" width="$3" ms
  ms=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M -o "$data/.rss" \
         "$bin/quarrow-ui-bench" --window-scan "$file" "$width" 2>/dev/null | awk '/^window-scan/ { print $2 }')
  echo "$(awk -v ms="$ms" 'BEGIN { printf "%d", ms * 1000 }') $(tail -1 "$data/.rss")" >>"$data/.times.$tool"
}

echo "runs per tool: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
printf '%-16s %-17s %10s %10s %8s %10s\n' file tool "median s" "MB/s" "x cat" "peak MiB"
summary=()
for name in mixed-1g binaries-256m zeros-1g mixed-4g; do
  file="$data/$name.bin"
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null  # into the page cache
  tools=(cat strings quarrow-scan)
  [ "$name" = mixed-4g ] && tools=(cat quarrow-scan)
  [ -n "$old" ] && tools+=(quarrow-scan-old)
  [ "$name" = mixed-1g ] && tools+=(window)
  [ "$name" = binaries-256m ] && tools+=(quarrow-scan-z)
  rm -f "$data"/.times.*
  for _ in $(seq "$runs"); do
    for tool in "${tools[@]}"; do
      if [ "$tool" = window ]; then run_window window "$file" 80; else run_once "$tool" "$file"; fi
    done
  done
  declare -A med=() peak=()
  for tool in "${tools[@]}"; do
    med[$tool]=$(cut -d' ' -f1 "$data/.times.$tool" | median)
    peak[$tool]=$(cut -d' ' -f2 "$data/.times.$tool" | sort -n | tail -1)
  done
  for tool in "${tools[@]}"; do
    awk -v f="$name" -v t="$tool" -v us="${med[$tool]}" -v cat="${med[cat]}" -v size="$size" -v kib="${peak[$tool]}" \
      'BEGIN { printf "%-16s %-17s %10.3f %10.0f %8.2f %10.1f\n", f, t, us / 1e6, size / us, us / cat, kib / 1024 }'
  done
  line=$(awk -v f="$name" -v c="${med[cat]}" -v q="${med[quarrow-scan]}" -v o="${med[quarrow-scan-old]:-}" -v s="${med[strings]:-}" \
    'BEGIN { printf "%-16s quarrow-scan / cat %5.2f", f, q / c
             if (o != "") printf "   before %5.2f", o / c
             if (s != "") printf "   strings -a / quarrow-scan %6.2f", s / q }')
  [ -n "${med[window]:-}" ] && line+=$(awk -v w="${med[window]}" -v q="${med[quarrow-scan]}" \
    'BEGIN { printf "   window / quarrow-scan %5.2f", w / q }')
  [ -n "${med[quarrow-scan-z]:-}" ] && line+=$(awk -v z="${med[quarrow-scan-z]}" -v q="${med[quarrow-scan]}" \
    'BEGIN { printf "   -z / without %5.2f", z / q }')
  summary+=("$line")
  unset med peak
done

# One row a byte: "characters per line" -21 on 50 MB of the mixed corpus, in
# the window and in quarrow-scan.
file="$data/mixed-50m.bin"
[ -f "$file" ] || head -c 50000000 "$data/mixed-1g.bin" >"$file"
rows=$(("$bin/quarrow-scan" -w -21 --max-lines=2147483647 "$file" || true) | wc -l)
rm -f "$data"/.times.*
for _ in $(seq "$runs"); do
  run_window window-21 "$file" -21
  scan_args=(--max-lines=2147483647 -w -21)
  run_once quarrow-scan "$file"
  scan_args=(--max-lines=2147483647)
done
wmed=$(cut -d' ' -f1 "$data/.times.window-21" | median)
qmed=$(cut -d' ' -f1 "$data/.times.quarrow-scan" | median)
for tool in window-21 quarrow-scan; do
  awk -v t="$tool" -v us="$(cut -d' ' -f1 "$data/.times.$tool" | median)" \
      -v kib="$(cut -d' ' -f2 "$data/.times.$tool" | sort -n | tail -1)" \
    'BEGIN { printf "%-16s %-17s %10.3f %10s %8s %10.1f\n", "mixed-50m -w -21", t, us / 1e6, "", "", kib / 1024 }'
done
summary+=("$(awk -v r="$rows" -v w="$wmed" -v q="$qmed" \
  'BEGIN { printf "mixed-50m -w -21 window %.1f M rows/s   quarrow-scan %.1f M rows/s (%d rows)", r / w, r / q, r }')")

# Strings mode against GNU strings: -e s against strings -a -e s, and -e all
# (one pass) against the three strings -a -e s|l|b runs added up.
file="$data/mixed-1g.bin"
cat "$file" >/dev/null
stools=(strings-s strings-l strings-b quarrow-strings-s quarrow-strings-all)
rm -f "$data"/.times.*
for _ in $(seq "$runs"); do
  for tool in "${stools[@]}"; do
    run_once "$tool" "$file"
  done
done
declare -A med=() peak=()
for tool in "${stools[@]}"; do
  med[$tool]=$(cut -d' ' -f1 "$data/.times.$tool" | median)
  peak[$tool]=$(cut -d' ' -f2 "$data/.times.$tool" | sort -n | tail -1)
  awk -v t="$tool" -v us="${med[$tool]}" -v kib="${peak[$tool]}" \
    'BEGIN { printf "%-16s %-17s %10.3f %10s %8s %10.1f\n", "mixed-1g", t, us / 1e6, "", "", kib / 1024 }'
done
summary+=("$(awk -v gs="${med[strings-s]}" -v gl="${med[strings-l]}" -v gb="${med[strings-b]}" \
  -v qs="${med[quarrow-strings-s]}" -v qa="${med[quarrow-strings-all]}" \
  'BEGIN { printf "strings mode     strings -a -e s / --strings -e s %6.2f   three strings -a / --strings -e all %6.2f", gs / qs, (gs + gl + gb) / qa }')")
unset med peak

echo
echo "ratios (medians of $runs, load now: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s\n' "${summary[@]}"
rm -f "$data/.rss" "$data"/.times.*
