#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, niced.
#   fuzz/run.sh SECONDS [TARGET...]     (default: every fuzz/<target>.cpp)
# Targets: charset_fuzz decode_fuzz find_fuzz integer_text_fuzz row_search_fuzz scan_paths_fuzz strings_fuzz.
# The seeds in fuzz/corpus/<target>/ are copied into build-fuzz/corpus/, so
# the repository stays untouched; crashes land in build-fuzz/artifacts/<target>/.
# Keep a crash input as a regression in fuzz/regressions/<target>/ (the tests
# replay it). Needs clang and libFuzzer: scripts/dev fuzz installs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ not found (scripts/dev fuzz installs it)" >&2
  exit 2
fi

build="$root/build-fuzz"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
nice cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  extra=()
  case "$target" in
    integer_text_fuzz) extra=(-max_len=48 -dict="$root/fuzz/integer_text.dict") ;;
    row_search_fuzz) extra=(-max_len=4096) ;;
    scan_paths_fuzz) extra=(-max_len=6000) ;;
    strings_fuzz) extra=(-max_len=6000) ;;
    decode_fuzz) extra=(-max_len=20000) ;;
    find_fuzz) extra=(-max_len=8000) ;;
  esac
  inputs=("$corpus")
  [ -d "$root/fuzz/regressions/$target" ] && inputs+=("$root/fuzz/regressions/$target")
  log="$build/$target.log"
  echo "== $target for ${seconds}s (log: $log)"
  if ! nice "$build/$target" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "${inputs[@]}" >"$log" 2>&1; then
    echo "$target FAILED, see $log and $artifacts"
    status=1
  fi
  grep -E 'DONE  |stat::number_of_executed_units|stat::peak_rss_mb' "$log" || tail -5 "$log"
done
exit $status
