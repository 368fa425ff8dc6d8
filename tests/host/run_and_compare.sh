#!/bin/sh
# Runs a command and compares its standard output with an expected file.
#   run_and_compare.sh COMPARE_TOOL EXPECTED_FILE EXPECTED_EXIT_CODE COMMAND...
compare=$1 expected=$2 code=$3
shift 3
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out"
status=$?
"$compare" "$expected" "$out" || { echo "--- output:"; cat "$out"; exit 1; }
if [ "$status" -ne "$code" ]; then
    echo "exit code $status, expected $code"
    exit 1
fi
