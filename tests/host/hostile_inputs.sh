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
expect chain 2 "chain.sheet: line 1: A1: formula of 100000 characters, more than 8192" "$d/chain.sheet"
expect pluses 2 "pluses.sheet: line 2: A2: formula of 30002 characters, more than 8192" "$d/pluses.sheet"
expect nested_parentheses 2 "nesting.sheet: line 1: A1: formula nested more than 64 levels deep at column 66" \
    "$d/nesting.sheet"
expect nested_signs 2 "nesting.sheet: line 2: A2: formula nested more than 64 levels deep at column 66" \
    "$d/nesting.sheet"
expect deepest 2 "$(printf 'A3\t"12"\t=1&1+1*1^fake_add(1&1+1*1^fake_add(')" "$d/nesting.sheet"
expect longest_chain 0 "$(printf 'A1\t4096\t=1+1+1')" "$d/longest_chain.sheet"
expect long_line 2 "long_line.sheet: line 2: longer than 262144 bytes" "$d/long_line.sheet"
expect line_after_long_line 2 "$(printf 'A3\t2\t=A1+1')" "$d/long_line.sheet"
expect whole_sheet_as_values 0 "range A1:XFD1048575 is too large to pass as values" "$d/whole_sheet.sheet"
expect whole_sheet_coerced 0 "$(printf 'B1048576\t"code:')" "$d/whole_sheet.sheet"
# Linking every formula to every formula it reads would take 25 million links here:
# within a quarter of the limit, the host calculates without them.
[ "$limit" = - ] || limit=$((limit / 4))
expect fan 0 "$(printf 'A5000\t#VALUE!\t=B$1:B$5000+0\t! a range where one value is wanted')" "$d/fan.sheet"
exit $((failures > 0))
