#!/usr/bin/env bash
# Times quarrow-scan --find against the strings mode it reads from and
# against GNU strings piped into grep with patterns for URLs and e-mail
# addresses, on 256 MiB of this machine's programs and libraries and on the
# 1 GiB mixed corpus (bench/data/, made as bench/compare.sh makes them).
# The tools take turns within each of RUNS rounds, so a change of load
# touches them all alike. Each gives its median wall time, its best user+system
# CPU seconds (of every process: strings and grep both count), peak memory and
# lines. The ratios are of CPU seconds: on a shared machine wall time follows
# the neighbours' load, and strings | grep runs on two cores at once. Every
# tool writes to a file, as GNU grep writing to /dev/null stops at its first
# match; grep runs with LC_ALL=C, its fastest (in C.UTF-8 it takes three
# times the CPU).
#   bench/find_compare.sh [RUNS] [FILE-NAME...]   (binaries-256m mixed-1g by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(binaries-256m mixed-1g)
bin="$root/build/bin"
data="$root/bench/data"
export LC_ALL=C

if [ ! -x "$bin/quarrow-scan" ] || [ ! -x "$bin/quarrow-bench-data" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j2 --target quarrow-scan quarrow-bench-data >/dev/null
fi
[ -f "$data/mixed-1g.bin" ] || "$bin/quarrow-bench-data" "$data"
# Programs and libraries in turn, in name order, whole files until 256 MiB,
# as bench/compare.sh makes them.
if [ ! -f "$data/binaries-256m.bin" ]; then
  part="$data/binaries-256m.bin.part"
  : >"$part"
  while IFS= read -r f; do
    [ -n "$f" ] && [ -r "$f" ] || continue
    [ "$(head -c 4 "$f" | tr -d '\0')" = $'\x7fELF' ] || continue
    cat "$f" >>"$part"
    [ "$(stat -c %s "$part")" -ge $((256 << 20)) ] && break
  done < <(paste -d'\n' <(find /usr/bin -type f -size +16k 2>/dev/null | LC_ALL=C sort) \
                        <(find /usr/lib -type f -size +16k 2>/dev/null | LC_ALL=C sort))
  truncate -s $((256 << 20)) "$part"
  mv "$part" "$data/binaries-256m.bin"
fi

# The grep patterns of the two kinds, as near to them as ERE gets: scheme or
# www., then URL characters; local@domain with a two-letter suffix at least.
url='((https?|ftp|file)://|www\.)[A-Za-z0-9._~:/?#@!$&()*+,;=%-]+'
email='[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}'

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_once() {
  local tool="$1" file="$2" t0 t1 cmd
  case "$tool" in
    strings-all) cmd="'$bin/quarrow-scan' --strings --printable -e all '$file'" ;;
    find-all) cmd="'$bin/quarrow-scan' --find=all '$file'" ;;
    find-url-email) cmd="'$bin/quarrow-scan' --find=url,email '$file'" ;;
    find-url-email-s) cmd="'$bin/quarrow-scan' --find=url,email -e s '$file'" ;;
    strings-grep) cmd="strings -a '$file' | grep -E -o '$url|$email'" ;;
  esac
  t0=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$data/.res" bash -c "$cmd" >"$data/.out.$tool"
  t1=$(date +%s%N)
  read -r user sys kib <"$data/.res"
  echo "$(( (t1 - t0) / 1000 )) $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1e6 }') $kib" \
    >>"$data/.times.$tool"
}

echo "runs: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
printf '%-16s %-16s %10s %10s %10s %8s\n' file tool "median s" "best cpu s" "peak MiB" "lines"
summary=()
# strings | grep reads single bytes only: --find=url,email -e s is its like.
tools=(strings-all find-all find-url-email find-url-email-s strings-grep)
for name in "${names[@]}"; do
  file="$data/$name.bin"
  cat "$file" >/dev/null
  rm -f "$data"/.times.*
  for _ in $(seq "$runs"); do
    for tool in "${tools[@]}"; do run_once "$tool" "$file"; done
  done
  declare -A med=() cpu=()
  for tool in "${tools[@]}"; do
    med[$tool]=$(cut -d' ' -f1 "$data/.times.$tool" | median)
    cpu[$tool]=$(cut -d' ' -f2 "$data/.times.$tool" | sort -n | head -1)
    peak=$(cut -d' ' -f3 "$data/.times.$tool" | sort -n | tail -1)
    lines=$(wc -l <"$data/.out.$tool")
    awk -v f="$name" -v t="$tool" -v us="${med[$tool]}" -v c="${cpu[$tool]}" -v k="$peak" -v l="$lines" \
      'BEGIN { printf "%-16s %-16s %10.3f %10.3f %10.1f %8d\n", f, t, us / 1e6, c / 1e6, k / 1024, l }'
  done
  summary+=("$(awk -v f="$name" -v fa="${cpu[find-all]}" -v sa="${cpu[strings-all]}" -v fu="${cpu[find-url-email]}" \
    -v fs="${cpu[find-url-email-s]}" -v sg="${cpu[strings-grep]}" \
    'BEGIN { printf "%-16s cpu: --find=all / --strings -e all %5.2f   strings|grep / --find=all %5.1f   / --find=url,email %5.1f   / --find=url,email -e s %5.1f", f, fa / sa, sg / fa, sg / fu, sg / fs }')")
  unset med cpu
done
echo
printf '%s\n' "${summary[@]}"
rm -f "$data/.res" "$data"/.times.* "$data"/.out.*
