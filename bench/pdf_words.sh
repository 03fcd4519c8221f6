#!/usr/bin/env bash
# The share of a PDF's words that Quarrow's rows hold, with and without
# looking inside compressed data. The words are pdftotext's: runs of three
# or more letters, counted once each; a word counts as found when it appears
# in quarrow-scan's rows (space ticked, rows of 80, joined). PDFs split words
# for kerning, so the share stays below 100% even when every stream is read.
#   bench/pdf_words.sh [PDF...]    (default: the PDFs under /usr/share/doc)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scan="$root/build/bin/quarrow-scan"
[ -x "$scan" ] || { echo "build quarrow-scan first (build/)" >&2; exit 1; }
command -v pdftotext >/dev/null || { echo "pdftotext is missing (poppler-utils)" >&2; exit 1; }
if [ $# -eq 0 ]; then
  mapfile -t pdfs < <(find /usr/share/doc -name '*.pdf' 2>/dev/null | LC_ALL=C sort)
else
  pdfs=("$@")
fi
share() {  # share of the distinct words of $1 found in $2
  python3 - "$1" "$2" <<'PY'
import re, sys
want = set(re.findall(r"[A-Za-z]{3,}", open(sys.argv[1], encoding="latin-1").read()))
rows = open(sys.argv[2], encoding="latin-1").read().replace("\n", "")
found = sum(1 for word in want if word in rows)
print(f"{len(want)} words, {100.0 * found / max(1, len(want)):.1f}%")
PY
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-34s %-22s %-22s\n' PDF "option off" "-z (look inside)"
for pdf in "${pdfs[@]}"; do
  pdftotext "$pdf" "$tmp/text"
  "$scan" -s ' ' -m 2147483647 "$pdf" >"$tmp/off"
  "$scan" -z -s ' ' -m 2147483647 "$pdf" >"$tmp/on" 2>/dev/null
  printf '%-34s %-22s %-22s\n' "$(basename "$pdf")" "$(share "$tmp/text" "$tmp/off")" "$(share "$tmp/text" "$tmp/on")"
done
