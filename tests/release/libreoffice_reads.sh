#!/bin/sh
# LibreOffice Calc, headless, converts each workbook to CSV without recalculating it
# (the values themselves, not as their number formats show them);
# the CSV must show the values the workbook caches.
#   libreoffice_reads.sh CSV_CHECK BOOK.xlsx...
check=$1
shift
command -v soffice >/dev/null || { echo "soffice not found (libreoffice-calc-nogui)"; exit 1; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
# A profile of its own, so that no running or stale LibreOffice profile interferes.
soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false' --outdir "$scratch" "$@" >"$scratch/log" 2>&1
status=0
for book in "$@"; do
    csv="$scratch/$(basename "$book" .xlsx).csv"
    if [ ! -f "$csv" ]; then
        echo "LibreOffice made no CSV of $book:"
        cat "$scratch/log"
        exit 1
    fi
    "$check" "$book" "$csv" || status=1
done
exit $status
