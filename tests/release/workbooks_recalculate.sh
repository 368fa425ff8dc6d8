#!/bin/sh
# The host recalculates each workbook through the add-in and finds every formula's
# cached value again. Each runs in a scratch folder with an examples/ folder, where the
# medium example saves and loads its .cmp file.
#   workbooks_recalculate.sh HOST ADDIN BOOK.xlsx...
host=$1 addin=$2
shift 2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/examples"
status=0
for book in "$@"; do
    echo "== $book"
    (cd "$scratch" && "$host" "$addin" "$book" --check-cached --stats) >"$scratch/out"
    code=$?
    grep -E '^(differs|cached|stats	balanced)' "$scratch/out"
    [ "$code" -eq 0 ] || { echo "exit code $code"; status=1; }
done
exit $status
