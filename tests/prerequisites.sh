# Sourced by the test scripts that need a Windows build or Wine. A missing prerequisite
# skips the test (exit code 77), except under CI=true, where it fails: there a green run
# must mean that the Windows code ran.
missing() {
    echo "$*"
    if [ "${CI:-}" = true ]; then
        echo "failed: CI=true, where every test must run"
        exit 1
    fi
    echo "skipped"
    exit 77
}

# require_wine PROGRAM FILE...: every file exists and Wine for PROGRAM's bitness is there.
require_wine() {
    local file
    for file in "$@"; do
        [ -e "$file" ] || missing "$file does not exist"
    done
    "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-run.sh" --available "$1" || missing "no Wine to run $1"
}
