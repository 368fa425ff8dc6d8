#!/bin/sh
# compile_include.sh found|missing HEADER COMPILER FLAGS...
# Compiles a file holding only `#include "HEADER"` with FLAGS (a target's own include
# folders). "found": it must compile. "missing": the compiler must fail because it cannot
# find HEADER; any other failure is reported as one.
expect=$1 header=$2
shift 2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
printf '#include "%s"\n' "$header" > "$dir/probe.cpp"
if "$@" -std=c++20 -fsyntax-only "$dir/probe.cpp" 2> "$dir/errors"; then
    result=found
elif grep -q -e "$header: No such file" -e "'$header' file not found" "$dir/errors"; then
    result=missing
else
    cat "$dir/errors"
    echo "$header: failed to compile for another reason"
    exit 1
fi
if [ "$result" != "$expect" ]; then
    cat "$dir/errors"
    echo "$header: $result, expected $expect, with: $*"
    exit 1
fi
echo "$header: $result, as expected"
