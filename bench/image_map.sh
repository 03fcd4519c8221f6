#!/usr/bin/env bash
# Disk images mapped to their files: a 1 GiB ext4 image holding 20,000 files
# (slices of this machine's programs and libraries, 2 to 100 KB), and its
# E01; quarrow-scan with and without --map-files on each, RUNS rounds
# (default 5): the least CPU time (user+sys, the walk's child included, as
# the ratios are taken on a machine others share), the median wall time and
# the peak memory; then the walk alone (quarrow-image-map-bench): its time
# and memory per extent.
#   bench/image_map.sh [RUNS]
# The images are made once into $QUARROW_BENCH_DATA (default bench/data/images/,
# not in git).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
bin="${QUARROW_BIN:-$root/build/bin}"
data="${QUARROW_BENCH_DATA:-$root/bench/data/images}"
mkdir -p "$data"

if [ ! -x "$bin/quarrow-scan" ] || [ ! -x "$bin/quarrow-image-map-bench" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j2 --target quarrow-scan quarrow-fs-walk quarrow-image-map-bench >/dev/null
fi

image="$data/ext4-1g.img"
if [ ! -f "$image" ]; then
  pool="$data/pool.bin" files="$data/files"
  rm -rf "$files" && mkdir -p "$files"
  : >"$pool"
  find /usr/lib /usr/bin -type f -size +100k 2>/dev/null | sort | while IFS= read -r f; do
    cat "$f" >>"$pool"
    [ "$(stat -c %s "$pool")" -lt $((900 << 20)) ] || break
  done || true  # find and sort stop early when the loop has enough
  # 20,000 files in 100 folders, sizes 2 to 100 KB, cut from the pool in turn.
  python3 - "$pool" "$files" <<'PY'
import os, random, sys
pool, out = sys.argv[1], sys.argv[2]
random.seed(22)
with open(pool, 'rb') as f:
    at = 0
    for i in range(20000):
        size = random.randint(2000, 70000)
        f.seek(at)
        chunk = f.read(size)
        if len(chunk) < size:
            f.seek(0); at = 0; chunk = f.read(size)
        at += size
        d = os.path.join(out, 'dir%03d' % (i % 100))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, 'file%05d.bin' % i), 'wb') as g:
            g.write(chunk)
PY
  mke2fs -q -F -t ext4 -d "$files" "$image" 1G
  rm -rf "$files" "$pool"
fi
if [ ! -f "$data/ext4-1g.E01" ]; then
  ewfacquire -q -u -t "$data/ext4-1g" -c fast -S 2GiB -f encase6 "$image" >/dev/null 2>&1 </dev/null
fi

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# time_it NAME ARGS...: the least CPU seconds, the median wall seconds and the
# largest peak RSS.
time_it() {
  local name=$1 c t m
  shift
  : >"$data/times"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M %U %S" -o "$data/time1" "$bin/quarrow-scan" "$@" >/dev/null 2>"$data/err" || true
    cat "$data/time1" >>"$data/times"
  done
  c=$(awk '{print $3 + $4}' "$data/times" | sort -n | head -1)
  t=$(cut -d' ' -f1 "$data/times" | median)
  m=$(cut -d' ' -f2 "$data/times" | sort -n | tail -1)
  printf '%-44s cpu %6s s  wall %6s s %8s KiB\n' "$name" "$c" "$t" "$m"
  echo "$c" >"$data/last"
}

cat "$image" "$data/ext4-1g.E01" >/dev/null  # into the page cache
echo "ext4 1 GiB, 20,000 files; $runs runs each (ratios of CPU time)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "  ratio %.2fx\n", (b > 0 ? a / b : 0)}'; }
time_it "raw --strings" --strings "$image"; raw=$(cat "$data/last")
time_it "raw --strings --map-files" --strings --map-files "$image"; ratio "$(cat "$data/last")" "$raw"
time_it "raw --strings --format=csv" --strings --format=csv "$image"; base=$(cat "$data/last")
time_it "raw --strings --format=csv --map-files" --strings --format=csv --map-files "$image"; ratio "$(cat "$data/last")" "$base"
time_it "raw rows -s ' ' -t x" -s ' ' -t x -m 2147483647 "$image"; base=$(cat "$data/last")
time_it "raw rows -s ' ' -t x --map-files" -s ' ' -t x -m 2147483647 --map-files "$image"; ratio "$(cat "$data/last")" "$base"
time_it "E01 --image --strings" --image --strings "$data/ext4-1g.E01"; e01=$(cat "$data/last")
time_it "E01 --strings --map-files" --strings --map-files "$data/ext4-1g.E01"; ratio "$(cat "$data/last")" "$e01"
time_it "E01 --image --strings --format=csv" --image --strings --format=csv "$data/ext4-1g.E01"; base=$(cat "$data/last")
time_it "E01 --strings --format=csv --map-files" --strings --format=csv --map-files "$data/ext4-1g.E01"; ratio "$(cat "$data/last")" "$base"
ratio "$e01" "$raw" | sed 's/ratio/E01 against raw, --strings:/'
echo
"$bin/quarrow-image-map-bench" "$image" "$runs"
"$bin/quarrow-image-map-bench" "$data/ext4-1g.E01" "$runs"
