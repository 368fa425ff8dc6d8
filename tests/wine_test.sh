#!/bin/bash
# Runs a Windows test program under Wine with the add-in as its first argument; its exit
# code is the test's.
#   wine_test.sh PROGRAM ADDIN [ARGUMENTS...]
set -u
. "$(dirname "$0")/prerequisites.sh"
require_wine "$1" "$2"
exec "$(dirname "$0")/../scripts/wine-run.sh" "$@"
