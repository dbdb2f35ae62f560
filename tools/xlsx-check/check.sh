#!/bin/sh
# Opens a workbook filled by our filler in LibreOffice (headless), converts every sheet to CSV
# and compares the values with what was written; a workbook LibreOffice cannot read fails.
# Not part of CI: LibreOffice is not a build dependency.
#   tools/xlsx-check/check.sh [build-dir]      (default: build)
set -eu
build=${1:-build}
if ! command -v soffice >/dev/null 2>&1; then
    echo "xlsx-check: soffice (LibreOffice) is not installed; nothing checked."
    exit 0
fi
sample="$build/bin/xlsx-sample"
if [ ! -x "$sample" ]; then
    echo "xlsx-check: $sample not found; build the tree first (ninja -C $build xlsx-sample)." >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sample" "$work"
# Filter options: comma, double quote, UTF-8, from line 1, ..., cells as shown (their number
# formats), every sheet to its own file (-1).
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' \
    --outdir "$work" "$work/filled.xlsx" >"$work/soffice.log" 2>&1 || true
title=$(ls "$work"/filled-*.csv 2>/dev/null | head -1)
if [ -z "$title" ]; then
    echo "xlsx-check: LibreOffice could not read the filled workbook:" >&2
    cat "$work/soffice.log" >&2
    exit 1
fi
all=$(cat "$work"/filled-*.csv)
missing=0
# The texts and the numbers as LibreOffice shows them after recalculating (B4 = B2 - B3,
# B6 through the defined name, the formula of B5 replaced by a text).
for value in 'ООО ""Ромашка"" & сыновья' "Январь - март 2025 г." "15300.50" "1989.00" \
    "13311.50" "текст вместо формулы" "25" "-7.25"; do
    if ! printf '%s\n' "$all" | grep -qF -- "$value"; then
        echo "xlsx-check: LibreOffice did not read \"$value\" from the filled workbook." >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || { printf '%s\n' "$all" >&2; exit 1; }
echo "xlsx-check: LibreOffice read every value of the filled workbook."
