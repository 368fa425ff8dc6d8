#!/bin/bash
# Runs the Linux host with the Linux add-in and the Windows host under Wine with the
# Windows add-in on the same arguments, and compares their outputs (numbers within a
# tolerance, texts exactly, the add-in's path by file name) and exit codes. Several
# runs are separated by "--"; they share one fresh Wine prefix. Each run of each host
# happens in a scratch folder holding a copy of examples/, so that sheets that read and
# write files by relative names find them and leave the source tree alone.
#
#   wine_compare.sh COMPARE LINUX_HOST LINUX_ADDIN WINDOWS_HOST WINDOWS_ADDIN -- ARGS... [-- ARGS...]
#
# The Windows host and add-in may be of either bitness. Exit code 77 (skipped; failed
# under CI=true) when the Windows host, the Windows add-in or its Wine is missing.
set -u
compare=$(realpath -m "$1") linux_host=$(realpath -m "$2") linux_addin=$(realpath -m "$3")
windows_host=$(realpath -m "$4") windows_addin=$(realpath -m "$5")
shift 5
source=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$source/scripts/wine-run.sh
. "$source/tests/prerequisites.sh"
require_wine "$windows_host" "$windows_addin"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-wine-compare.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# wine-run.sh registers, once per prefix, the program id under which the add-in looks
# for the running application, so that functions that write cells do so under Wine too.

linux_stem=$(basename "${linux_addin%.*}") windows_stem=$(basename "${windows_addin%.*}")
failed=0
run=0
compare_run() {
    run=$((run + 1))
    mkdir -p "$work/linux-$run" "$work/windows-$run"
    cp -r "$source/examples" "$work/linux-$run/"
    cp -r "$source/examples" "$work/windows-$run/"
    (cd "$work/linux-$run" && "$linux_host" "$linux_addin" "$@") >"$work/linux-$run.txt" 2>"$work/linux-$run.err"
    local linux_status=$?
    (cd "$work/windows-$run" && "$wine_run" "$windows_host" "$windows_addin" "$@") >"$work/windows-$run.txt" \
        2>"$work/windows-$run.err"
    local windows_status=$?
    # The add-ins' file names differ by bitness (Kalvora32.xll against Kalvora64.so): the
    # Windows output gets the Linux name, so that paths compare by name.
    if [ "$windows_stem" != "$linux_stem" ]; then
        sed -i "s/\\\\$windows_stem\.xll\"/\\\\$linux_stem.xll\"/g" "$work/windows-$run.txt"
    fi
    echo "run $run: $* (exit codes: Linux $linux_status, Windows $windows_status)"
    if ! "$compare" --paths-by-name "$work/linux-$run.txt" "$work/windows-$run.txt"; then
        failed=1
    fi
    if [ "$linux_status" -ne "$windows_status" ]; then
        echo "exit codes differ"; cat "$work/linux-$run.err" "$work/windows-$run.err"
        failed=1
    fi
    if [ ! -s "$work/linux-$run.txt" ]; then
        echo "no output"; cat "$work/linux-$run.err"
        failed=1
    fi
}

[ "${1:-}" = "--" ] && shift
arguments=()
for a in "$@"; do
    if [ "$a" = "--" ]; then
        compare_run "${arguments[@]}"
        arguments=()
    else
        arguments+=("$a")
    fi
done
compare_run "${arguments[@]}"
exit $failed
