#!/usr/bin/env bash
# The finds of quarrow-scan --find=all on real inputs, for a look by eye:
# per kind its count and ten of its distinct values, spread over the list.
#   bench/find_review.sh [FILE [-z]]...
# Without arguments: 256 MiB of this machine's programs and libraries
# (bench/data/binaries-256m.bin, as bench/compare.sh makes it), the
# shared-mime-info specification PDF and a DOCX written by bench/make_docx.py,
# both with -z.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scan="$root/build/bin/quarrow-scan"
inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  docx="$(mktemp --suffix=.docx)"
  trap 'rm -f "$docx"' EXIT
  python3 "$root/bench/make_docx.py" "$docx"
  inputs=("$root/bench/data/binaries-256m.bin" "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf -z"
          "$docx -z")
fi
for input in "${inputs[@]}"; do
  read -r file flags <<<"$input"
  echo "== $file ${flags:-}"
  # shellcheck disable=SC2086
  "$scan" --find=all ${flags:-} --format=json "$file" | python3 -c '
import collections, json, sys
kinds = collections.OrderedDict()
for line in sys.stdin:
    f = json.loads(line)
    kinds.setdefault(f["kind"], []).append(f)
for kind, finds in kinds.items():
    distinct = sorted(set(f["value"] for f in finds))
    step = max(1, len(distinct) // 10)
    print("%-13s %8d finds %7d distinct" % (kind, len(finds), len(distinct)))
    for value in distinct[::step][:10]:
        print("    %s" % value.replace("\n", " ")[:160])
'
done
