#!/bin/sh
# Opens RTF written by our writer in LibreOffice (headless) and converts it to PDF; fails when
# LibreOffice cannot read it. Not part of CI: LibreOffice is not a build dependency.
#   tools/rtf-check/check.sh [build-dir]      (default: build)
set -eu
build=${1:-build}
if ! command -v soffice >/dev/null 2>&1; then
    echo "rtf-check: soffice (LibreOffice) is not installed; nothing checked."
    exit 0
fi
sample="$build/bin/rtf-sample"
if [ ! -x "$sample" ]; then
    echo "rtf-check: $sample not found; build the tree first (ninja -C $build rtf-sample)." >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$sample" "$work/sample.rtf"
soffice --headless --convert-to pdf --outdir "$work" "$work/sample.rtf" >"$work/soffice.log" 2>&1 || true
if [ ! -s "$work/sample.pdf" ]; then
    echo "rtf-check: LibreOffice could not convert our RTF:" >&2
    cat "$work/soffice.log" >&2
    exit 1
fi
echo "rtf-check: LibreOffice opened our RTF and wrote $(wc -c <"$work/sample.pdf") bytes of PDF."
# A PDF proves the file opened, not that the text came through: read it back as UTF-8 text and
# look for every Cyrillic text of the sample (cells of merged ranges and of the nested table too).
soffice --headless --convert-to "txt:Text (encoded):UTF8" --outdir "$work" "$work/sample.rtf" \
    >>"$work/soffice.log" 2>&1 || true
missing=0
for text in "Расчётная ведомость за январь" "Подразделение и должность" "Сумма" \
    "Иванов Ёж Щукин" "1 234,56" "вложенная" "Рисунок:" "Лист 2"; do
    if ! grep -qF "$text" "$work/sample.txt" 2>/dev/null; then
        echo "rtf-check: LibreOffice did not read \"$text\" from our RTF." >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || exit 1
echo "rtf-check: every text of the sample reads back in LibreOffice."

