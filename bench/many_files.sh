#!/usr/bin/env bash
# Every core and many files: one thread against two on the 1 GiB mixed
# corpus (strings mode, all encodings), on 256 MiB of programs and libraries,
# and on a folder of 5,000 files from /usr/lib; quarrow-strings -a against
# GNU strings -a -f over the same 5,000 files in one call; peak memory at two
# threads. Medians of RUNS runs (default 3), the tools in turn within each
# round. Checks on the way that every output is the same at one and two
# threads, and quarrow-strings' the same as GNU strings'.
#   bench/many_files.sh [RUNS]
# The corpora are made once into bench/data/ (not in git), as compare.sh
# makes them; lib5000/ holds every 13th file of /usr/lib, 5,000 of them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
bin="$root/build/bin"
data="$root/bench/data"
mkdir -p "$data"

if [ ! -x "$bin/quarrow-scan" ] || [ ! -x "$bin/quarrow-strings" ] || [ ! -x "$bin/quarrow-bench-data" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j2 --target quarrow-scan quarrow-strings quarrow-bench-data >/dev/null
fi
[ -f "$data/mixed-1g.bin" ] || "$bin/quarrow-bench-data" "$data"
if [ ! -f "$data/binaries-256m.bin" ]; then
  # The same file compare.sh makes: ELF files from /usr/bin and /usr/lib in turn.
  out="$data/binaries-256m.bin" part="$data/binaries-256m.bin.part" want=$((256 << 20))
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
fi
folder="$data/lib5000"
if [ ! -d "$folder" ]; then
  mkdir -p "$folder.part"
  n=0
  while IFS= read -r f; do
    n=$((n + 1))
    cp "$f" "$folder.part/$(printf '%04d' "$n")-$(basename "$f")"
  done < <(find /usr/lib -type f -size +0 2>/dev/null | LC_ALL=C sort | awk 'NR % 13 == 0' | head -5000)
  mv "$folder.part" "$folder"
fi
mapfile -t files < <(find "$folder" -type f | LC_ALL=C sort)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A commands
order=()
add() { # NAME COMMAND...
  local name="$1"
  shift
  commands[$name]="$*"
  order+=("$name")
}
add "mixed  scan -e all  -j1" "$bin/quarrow-scan" --strings -e all -j 1 "$data/mixed-1g.bin"
add "mixed  scan -e all  -j2" "$bin/quarrow-scan" --strings -e all -j 2 "$data/mixed-1g.bin"
add "mixed  strings -a   -j1" "$bin/quarrow-strings" -a -j 1 "$data/mixed-1g.bin"
add "mixed  strings -a   -j2" "$bin/quarrow-strings" -a -j 2 "$data/mixed-1g.bin"
add "mixed  GNU strings -a  " strings -a "$data/mixed-1g.bin"
add "progs  scan -e all  -j1" "$bin/quarrow-scan" --strings -e all -j 1 "$data/binaries-256m.bin"
add "progs  scan -e all  -j2" "$bin/quarrow-scan" --strings -e all -j 2 "$data/binaries-256m.bin"
add "progs  strings -a   -j1" "$bin/quarrow-strings" -a -j 1 "$data/binaries-256m.bin"
add "progs  strings -a   -j2" "$bin/quarrow-strings" -a -j 2 "$data/binaries-256m.bin"
add "progs  GNU strings -a  " strings -a "$data/binaries-256m.bin"
add "folder scan -e all  -j1" "$bin/quarrow-scan" --strings -e all -f -r -j 1 "$folder"
add "folder scan -e all  -j2" "$bin/quarrow-scan" --strings -e all -f -r -j 2 "$folder"
add "folder strings -a   -j1" "$bin/quarrow-strings" -a -f -r -j 1 "$folder"
add "folder strings -a   -j2" "$bin/quarrow-strings" -a -f -r -j 2 "$folder"
# The folder's 5,000 paths overflow one argument of bash -c, so the shell
# that runs the command expands them.
add "folder GNU strings -a -f" LC_ALL=C strings -a -f "$folder/*"

# Same output at one and two threads, and quarrow-strings' the same as GNU's.
check() { # A B: two command names whose outputs must match
  cmp -s <(eval "${commands[$1]}" 2>&1) <(eval "${commands[$2]}" 2>&1) || echo "OUTPUTS DIFFER: $1 / $2"
}
check "mixed  scan -e all  -j1" "mixed  scan -e all  -j2"
check "mixed  strings -a   -j2" "mixed  GNU strings -a  "
check "progs  scan -e all  -j1" "progs  scan -e all  -j2"
check "progs  strings -a   -j2" "progs  GNU strings -a  "
check "folder scan -e all  -j1" "folder scan -e all  -j2"
cmp -s <("$bin/quarrow-strings" -a -f -r -j 2 "$folder") <(strings -a -f "${files[@]}") ||
  echo "OUTPUTS DIFFER: folder quarrow-strings / GNU strings"

declare -A seconds memory
for ((round = 0; round < runs; round++)); do
  for name in "${order[@]}"; do
    # shellcheck disable=SC2086
    read -r elapsed rss < <( { /usr/bin/time -f '%e %M' bash -c "${commands[$name]} >/dev/null" ; } 2>&1 | tail -1)
    seconds[$name]+="$elapsed "
    memory[$name]+="$rss "
  done
done
printf '%-26s %9s %11s\n' "" "seconds" "peak MiB"
for name in "${order[@]}"; do
  s=$(tr ' ' '\n' <<<"${seconds[$name]}" | grep . | median)
  m=$(tr ' ' '\n' <<<"${memory[$name]}" | grep . | median)
  printf '%-26s %9.2f %11.1f\n' "$name" "$s" "$(awk -v k="$m" 'BEGIN { print k / 1024 }')"
  eval "t_$(tr -c 'a-zA-Z0-9' '_' <<<"$name")=$s"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
s() { tr ' ' '\n' <<<"${seconds[$1]}" | grep . | median; }
echo
echo "-j1 / -j2, mixed 1 GiB, quarrow-scan --strings -e all: $(ratio "$(s "mixed  scan -e all  -j1")" "$(s "mixed  scan -e all  -j2")")"
echo "-j1 / -j2, mixed 1 GiB, quarrow-strings -a:            $(ratio "$(s "mixed  strings -a   -j1")" "$(s "mixed  strings -a   -j2")")"
echo "-j1 / -j2, 256 MiB programs, quarrow-scan -e all:      $(ratio "$(s "progs  scan -e all  -j1")" "$(s "progs  scan -e all  -j2")")"
echo "-j1 / -j2, 256 MiB programs, quarrow-strings -a:       $(ratio "$(s "progs  strings -a   -j1")" "$(s "progs  strings -a   -j2")")"
echo "-j1 / -j2, 5,000 files, quarrow-scan -e all:           $(ratio "$(s "folder scan -e all  -j1")" "$(s "folder scan -e all  -j2")")"
echo "-j1 / -j2, 5,000 files, quarrow-strings -a:            $(ratio "$(s "folder strings -a   -j1")" "$(s "folder strings -a   -j2")")"
echo "GNU strings -a -f / quarrow-strings -a -f -j2, 5,000 files: $(ratio "$(s "folder GNU strings -a -f")" "$(s "folder strings -a   -j2")")"
echo "GNU strings -a / quarrow-strings -a -j2, mixed 1 GiB:      $(ratio "$(s "mixed  GNU strings -a  ")" "$(s "mixed  strings -a   -j2")")"
