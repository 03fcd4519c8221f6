#!/usr/bin/env bash
# Times cat, GNU strings -a (for comparison only) and quarrow-scan on the same
# files, several runs each, and prints medians, ratios and peak memory.
#   bench/compare.sh [RUNS]         (default 5 runs; needs a Release build in build/)
# The corpora are made once by quarrow-bench-data into bench/data/ (not in git);
# the 4 GiB file is the mixed corpus four times over.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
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

scan=("$bin/quarrow-scan" --max-lines=2147483647)
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command `runs` times; prints "median_seconds max_rss_kib".
measure() {
  local times=() rss=0 t0 t1 kib
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o "$data/.rss" "$@" >/dev/null
    t1=$(date +%s%N)
    times+=("$(( (t1 - t0) / 1000 ))")
    kib=$(tail -1 "$data/.rss")
    [ "$kib" -gt "$rss" ] && rss=$kib
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | median)" "$rss"
}

echo "runs per tool: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
printf '%-14s %-13s %10s %10s %12s %10s\n' file tool "median s" "MB/s" "x cat" "peak MiB"
for name in mixed-1g zeros-1g mixed-4g; do
  file="$data/$name.bin"
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null  # into the page cache
  tools=(cat strings quarrow-scan)
  [ "$name" = mixed-4g ] && tools=(cat quarrow-scan)
  declare -A med=() peak=()
  for tool in "${tools[@]}"; do
    case "$tool" in
      cat) read -r m p < <(measure cat "$file") ;;
      strings) read -r m p < <(measure strings -a "$file") ;;
      quarrow-scan) read -r m p < <(measure "${scan[@]}" "$file") ;;
    esac
    med[$tool]=$m
    peak[$tool]=$p
  done
  for tool in "${tools[@]}"; do
    awk -v f="$name" -v t="$tool" -v us="${med[$tool]}" -v cat="${med[cat]}" -v size="$size" -v kib="${peak[$tool]}" \
      'BEGIN { printf "%-14s %-13s %10.3f %10.0f %12.2f %10.1f\n", f, t, us / 1e6, size / us, us / cat, kib / 1024 }'
  done
  if [ -n "${med[strings]:-}" ]; then
    awk -v f="$name" -v s="${med[strings]}" -v q="${med[quarrow-scan]}" \
      'BEGIN { printf "%-14s strings -a / quarrow-scan = %.2f\n", f, s / q }'
  fi
  unset med peak
done
rm -f "$data/.rss"

# --- Strings mode: quarrow-scan --strings --printable against GNU strings -a ---
# -e s against strings -a -e s, and -e all (one pass) against the three
# strings -a -e s|l|b runs added up; same medians and peak memory as above.
strings_file="$data/mixed-1g.bin"
cat "$strings_file" >/dev/null
read -r gs gs_rss < <(measure strings -a -e s "$strings_file")
read -r gl gl_rss < <(measure strings -a -e l "$strings_file")
read -r gb gb_rss < <(measure strings -a -e b "$strings_file")
read -r qs qs_rss < <(measure "$bin/quarrow-scan" --strings --printable -e s "$strings_file")
read -r qa qa_rss < <(measure "$bin/quarrow-scan" --strings --printable -e all "$strings_file")
awk -v gs="$gs" -v gl="$gl" -v gb="$gb" -v qs="$qs" -v qa="$qa" \
    -v gr="$(( gs_rss > gl_rss ? (gs_rss > gb_rss ? gs_rss : gb_rss) : (gl_rss > gb_rss ? gl_rss : gb_rss) ))" \
    -v qsr="$qs_rss" -v qar="$qa_rss" 'BEGIN {
  printf "strings mode on mixed-1g (median s, peak MiB)\n"
  printf "  strings -a -e s      %8.3f %8.1f\n", gs / 1e6, gr / 1024
  printf "  strings -a -e l      %8.3f\n", gl / 1e6
  printf "  strings -a -e b      %8.3f\n", gb / 1e6
  printf "  quarrow -e s         %8.3f %8.1f   strings / quarrow = %.1f\n", qs / 1e6, qsr / 1024, gs / qs
  printf "  quarrow -e all       %8.3f %8.1f   (s + l + b) / quarrow = %.1f\n", qa / 1e6, qar / 1024, (gs + gl + gb) / qa
}'
rm -f "$data/.rss"
# --- end of strings mode ---
