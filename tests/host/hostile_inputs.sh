#!/bin/sh
# The host on hostile inputs, under a limit of its address space: each one refused
# with a reason that names the file and the member, line or cell, exit code 2, never a
# signal.
#   hostile_inputs.sh HOST ADDIN GENERATOR LIMIT_KIB   (LIMIT_KIB "-": no limit, as
#   under AddressSanitizer, which reserves terabytes of address space)
host=$1 addin=$2 generate=$3 limit=$4
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$generate" "$dir" || exit 1
failures=0

# expect NAME EXIT_CODE TEXT ARGUMENTS...: TEXT must be in the output or the errors.
expect() {
    name=$1 code=$2 text=$3
    shift 3
    (
        [ "$limit" = - ] || ulimit -v "$limit" || exit 99
        exec "$host" "$addin" "$@" --threads 1
    ) >"$dir/out" 2>"$dir/err"
    status=$?
    if [ "$status" -eq "$code" ] && grep -qF -- "$text" "$dir/out" "$dir/err"; then
        echo "ok    $name"
    else
        echo "FAILED $name: exit code $status (expected $code), wanted: $text"
        head -c 2000 "$dir/err"
        failures=$((failures + 1))
    fi
}

d=$dir
expect claims_4gib 2 "$d/claims_4gib.xlsx: xl/worksheets/sheet1.xml claims to inflate to 4294967294 bytes" \
    "$d/claims_4gib.xlsx"
expect bomb 2 "$d/bomb.xlsx: xl/worksheets/sheet1.xml claims to inflate to 1610612782 bytes" "$d/bomb.xlsx"
expect ratio 2 "$d/ratio.xlsx: xl/worksheets/sheet1.xml claims to inflate to 16777262 bytes from" "$d/ratio.xlsx"
expect liar 2 "$d/liar.xlsx: xl/worksheets/sheet1.xml" "$d/liar.xlsx"
expect broken_xml 2 "$d/broken_xml.xlsx: xl/worksheets/sheet1.xml is no well-formed XML" "$d/broken_xml.xlsx"
expect missing_workbook 2 "$d/missing.xlsx is not a zip archive or cannot be opened" "$d/missing.xlsx"
expect missing_sheet 2 "cannot read $d/missing.sheet" "$d/missing.sheet"
expect folder_as_sheet 2 "cannot read $d" "$d"
expect long_chain 2 "formulas.sheet: line 1: A1: formula of 100000 characters, more than 8192" "$d/formulas.sheet"
expect many_pluses 2 "formulas.sheet: line 2: A2: formula of 30002 characters" "$d/formulas.sheet"
expect deep_parentheses 2 "formulas.sheet: line 3: A3: formula nested more than 64 levels deep at column 66" \
    "$d/formulas.sheet"
expect many_signs 2 "formulas.sheet: line 4: A4: formula nested more than 64 levels" "$d/formulas.sheet"
expect longest_chain 2 "$(printf 'A5\t4096\t=1+1+1')" "$d/formulas.sheet"
expect whole_sheet_as_values 2 "range A1:XFD1048575 is too large to pass as values" "$d/formulas.sheet"
expect whole_sheet_coerced 2 "$(printf 'B1048576\t"code:')" "$d/formulas.sheet"
exit $((failures > 0))
