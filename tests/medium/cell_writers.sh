#!/bin/bash
# The worksheet functions that write cells, in one table of scenarios run by the Linux
# host with the Linux add-in and, given a Windows build of either bitness, by the
# Windows host with the Windows add-in under Wine through real COM. Each scenario's
# Linux output must equal its expected file; the Windows output must agree with the
# Linux one; both must return every record they were handed.
#
#   cell_writers.sh COMPARE LINUX_HOST LINUX_ADDIN WINDOWS_HOST WINDOWS_ADDIN SOURCE_DIR
#
# Without the Windows host, add-in or Wine only the Linux side runs (under CI=true the
# test fails instead).
set -u
compare=$(realpath -m "$1") linux_host=$(realpath -m "$2") linux_addin=$(realpath -m "$3")
windows_host=$(realpath -m "$4") windows_addin=$(realpath -m "$5") source=$(realpath -m "$6")
here=$source/tests/medium/cell_writers
windows=yes
for needed in "$windows_host" "$windows_addin"; do
    [ -e "$needed" ] || { echo "$needed does not exist: Linux only"; windows=no; }
done
if [ $windows = yes ] && ! "$source/scripts/wine-run.sh" --available "$windows_host"; then
    echo "no Wine to run $windows_host: Linux only"; windows=no
fi
if [ $windows = no ] && [ "${CI:-}" = true ]; then
    echo "failed: CI=true, where the Windows side must run"
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-cell-writers.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

# A saved medium of four pressures and four temperatures, 1115 bytes: more than one
# 1024-byte block, the smallest file-size limit there is.
make_tables() {
    local names=(h_pt lam_pt nu_pt cp_pt rho_pt) columns=(B C D E) k i j r
    for k in 0 1 2 3 4; do
        r=$((1 + k * 6))
        echo "A$r: ${names[$k]}"
        for j in 0 1 2 3; do echo "${columns[$j]}$r: $((20 + 10 * j))"; done
        for i in 1 2 3 4; do
            echo "A$((r + i)): $i"
            for j in 0 1 2 3; do echo "${columns[$j]}$((r + i)): $((100 * k + 10 * i + j)).5"; done
        done
    done
    echo 'H1: =saveCmp("saved.cmp";A1:E29)'
}
make_tables >"$work/save.sheet"

# scenario | sheet | expected output | file-size limit in KiB (- none) | host options
scenarios="
active sheet of another workbook   | callers  | callers     | - | --active [Other.xlsx]Sheet1
active sheet of the same workbook  | callers  | callers     | - | --active [Book1.xlsx]Sheet1
reached through the main window    | callers  | callers     | - | --active [Other.xlsx]Sheet1 --automation window
reached through the object table   | callers  | callers     | - | --active [Other.xlsx]Sheet1 --automation table
Excel out of reach                 | callers  | unreachable | - | --automation none
blocks over their own cells        | overlaps | overlaps    | - |
targets on other sheets, workbooks | targets  | targets     | - | --active [Other.xlsx]Sheet1
the same, callers as sheet refs    | targets  | targets     | - | --caller-ref
callers as sheet references        | callers  | callers     | - | --caller-ref --active [Other.xlsx]Sheet1
own cells, callers as sheet refs   | overlaps | overlaps    | - | --caller-ref
save failing part-way              | save     | save_failed | 1 |
"

run() {  # side sheet limit options...
    local side=$1 sheet=$2 limit=$3
    shift 3
    (
        cd "$work/$side" || exit 1
        [ "$limit" = - ] || { ulimit -f "$limit"; trap '' XFSZ; }
        if [ "$side" = linux ]; then
            exec "$linux_host" "$linux_addin" "$sheet" --stats "$@"
        else
            exec "$source/scripts/wine-run.sh" "$windows_host" "$windows_addin" "$sheet" --stats "$@"
        fi
    ) | cat
}

failed=0
sides=linux
if [ $windows = yes ]; then
    sides="linux windows"
    # The prefix is set up, and its server started, without a file-size limit. The
    # server of the first start goes seconds after its last program; one that must stay
    # until the end replaces it (a server started under the limit would fail).
    "$source/scripts/wine-run.sh" "$windows_host" --help >/dev/null 2>&1
    wineserver -w
    wineserver -p
fi
while IFS='|' read -r title sheet expected limit options; do
    title=$(echo $title) sheet=$(echo $sheet) expected=$(echo $expected) limit=$(echo $limit)
    [ -n "$title" ] || continue
    sheet_file=$here/$sheet.sheet
    [ "$sheet" = save ] && sheet_file=$work/save.sheet
    for side in $sides; do
        rm -rf "${work:?}/$side" && mkdir -p "$work/$side"
        cp "$source/examples/thermal_oil.cmp" "$work/$side/thermal_oil.cmp"
        cp "$source/examples/thermal_oil.cmp" "$work/$side/saved.cmp"
        # shellcheck disable=SC2086
        run $side "$sheet_file" "$limit" $options >"$work/$side.out" 2>"$work/$side.err"
        # The counts differ with the route to Excel; only their balance is compared.
        grep -q -x -P 'stats\tbalanced\tyes' "$work/$side.out" || { echo "$title ($side): records unbalanced"; failed=1; }
        grep -v '^stats' "$work/$side.out" >"$work/$side.txt"
        if [ "$sheet" = save ]; then
            cmp -s "$work/$side/saved.cmp" "$source/examples/thermal_oil.cmp" ||
                { echo "$title ($side): the previous file changed"; failed=1; }
            leftovers=$(ls -A "$work/$side" | grep -v -x -e thermal_oil.cmp -e saved.cmp)
            [ -z "$leftovers" ] || { echo "$title ($side): left behind: $leftovers"; failed=1; }
        fi
    done
    if ! diff -u "$here/$expected.expected" "$work/linux.txt"; then
        echo "$title: the Linux output differs from $expected.expected"; cat "$work/linux.err"; failed=1
    fi
    if [ $windows = yes ] && ! "$compare" "$work/linux.txt" "$work/windows.txt"; then
        echo "$title: the Windows output differs from the Linux output"; cat "$work/windows.err"; failed=1
    fi
done <<<"$scenarios"
exit $failed
