#!/bin/bash
# The medium commands and composition writers in the Windows add-in, under Wine, through
# real COM: the Windows host registers its application in the running-object table and
# the program id Excel.Application is written into a fresh Wine prefix's registry. The
# example sheet and a round-trip sheet are calculated by the Linux host with the Linux
# add-in and by the Windows host with the Windows add-in; the outputs must agree, and
# every .cmp file written must equal the committed example byte for byte.
#
#   wine_medium.sh COMPARE LINUX_HOST LINUX_ADDIN WINDOWS_HOST WINDOWS_ADDIN SOURCE_DIR
#
# The Windows host and add-in may be of either bitness. Exit code 77 (skipped; failed
# under CI=true) when the Windows host, the Windows add-in or its Wine is missing.
set -u
compare=$1 linux_host=$2 linux_addin=$3 windows_host=$4 windows_addin=$5 source=$6
# The hosts run in scratch folders: every path given is made absolute first.
compare=$(realpath -m "$compare") linux_host=$(realpath -m "$linux_host")
linux_addin=$(realpath -m "$linux_addin") windows_host=$(realpath -m "$windows_host")
windows_addin=$(realpath -m "$windows_addin") source=$(realpath -m "$source")
wine_run=$source/scripts/wine-run.sh
. "$source/tests/prerequisites.sh"
require_wine "$windows_host" "$windows_addin"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-wine-medium.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

# wine-run.sh registers, once per prefix, the program id Excel.Application for the class
# id under which the host offers its application object.

cat >"$work/round_trip.sheet" <<'SHEET'
B2: =loadCmp("examples/thermal_oil.cmp")
A30: =saveCmp("copy/thermal_oil.cmp";B3:E22)
H2: =X_Y()
H10: =loadCmp("missing.cmp")
H11: =saveCmp("copy/x.cmp";B4)
H12: =X_Y("Steam")
H13: =saveCmp("no-such-folder/x.cmp";B3:E22)
SHEET

# The medium example saves nothing until a file name is typed into B4: given one here.
{ cat "$source/examples/medium.sheet"; echo 'B4: "examples/thermal_oil.cmp"'; } >"$work/medium.sheet"

failed=0
expected=$source/examples/thermal_oil.cmp
for side in linux windows; do
    dir=$work/$side
    mkdir -p "$dir/examples" "$dir/copy"
    for sheet in "$work/medium.sheet" "$work/round_trip.sheet"; do
        name=$(basename "$sheet" .sheet)
        if [ $side = linux ]; then
            (cd "$dir" && "$linux_host" "$linux_addin" "$sheet" --stats) >"$dir/$name.txt" 2>"$dir/$name.err"
        else
            (cd "$dir" && "$wine_run" "$windows_host" "$windows_addin" "$sheet" --stats) >"$dir/$name.txt" 2>"$dir/$name.err"
        fi
        status=$?
        if [ $status -ne 0 ]; then
            echo "$side host on $name: exit code $status"; cat "$dir/$name.err"
            failed=1
        fi
    done
    for written in "$dir/examples/thermal_oil.cmp" "$dir/copy/thermal_oil.cmp"; do
        if ! cmp "$expected" "$written"; then
            echo "$side: $written differs from the committed example"
            failed=1
        fi
    done
done

for name in medium round_trip; do
    if ! grep -q 'written by a worksheet function' "$work/windows/$name.txt"; then
        echo "windows: $name wrote no cells"; failed=1
    fi
    if ! "$compare" --paths-by-name "$work/linux/$name.txt" "$work/windows/$name.txt"; then
        echo "$name: the Windows output differs from the Linux output"; failed=1
    fi
done
grep -F -e '#Error while loading .cmp file!' -e '#Invalid input data range!' -e '#Invalid gas name!' \
    -e '#Error while saving .cmp file!' "$work/windows/round_trip.txt" | wc -l | grep -qx 4 ||
    { echo "windows: the failure texts are missing"; cat "$work/windows/round_trip.txt"; failed=1; }
exit $failed
