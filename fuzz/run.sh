#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#   fuzz/run.sh SECONDS [TARGET...]     (targets: integer_text_fuzz scan_paths_fuzz)
# The seed corpus in fuzz/corpus/<target> is copied into build-fuzz/corpus, so
# the repository stays untouched; crashes land in build-fuzz/artifacts/<target>.
# Keep a crash input as a regression in fuzz/regressions/<target>/ (the tests
# replay it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(integer_text_fuzz scan_paths_fuzz)

build="$root/build-fuzz"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$build" -j2 >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  extra=()
  case "$target" in
    integer_text_fuzz) extra=(-max_len=48 -dict="$root/fuzz/integer_text.dict") ;;
    scan_paths_fuzz) extra=(-max_len=6000) ;;
  esac
  log="$build/$target.log"
  echo "== $target for ${seconds}s (log: $log)"
  if ! nice "$build/$target" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "$root/fuzz/regressions/$target" >"$log" 2>&1; then
    echo "$target FAILED, see $log and $artifacts"
    status=1
  fi
  grep -E 'DONE  |stat::number_of_executed_units|stat::peak_rss_mb' "$log" || tail -5 "$log"
done
exit $status
