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
if [ -s "$work/sample.pdf" ]; then
    echo "rtf-check: LibreOffice opened our RTF and wrote $(wc -c <"$work/sample.pdf") bytes of PDF."
else
    echo "rtf-check: LibreOffice could not convert our RTF:" >&2
    cat "$work/soffice.log" >&2
    exit 1
fi
