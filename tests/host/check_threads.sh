#!/bin/sh
# Runs kalvora-host with --check-threads and shows only the check and the record
# counts, not the thousands of cells; the exit code is the host's.
#   check_threads.sh KALVORA_HOST ARGS...
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out"
status=$?
grep -E '^(threads|stats)' "$out"
exit $status
