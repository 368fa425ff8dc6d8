#!/bin/bash
# What a real Excel does to the add-in and a test host seldom does, under Wine, with the
# Linux host and add-in as the reference:
#   language   the add-in is loaded under a Russian thread locale and the calculation
#              threads start afterwards, under the user's English one (a new thread's
#              locale; wine-run.sh runs Wine under LANG=C.UTF-8): every text stays
#              Russian, as the Linux add-in gives it;
#   window     the desk of Excel's main window holds, in front of the workbook window, a
#              window of another thread that never answers a message: the add-in finds
#              the object model without waiting on it, and writes its cells;
#   writers    two host processes save one .cmp file at the same moment, over and over,
#              each its own medium (first also to a file of its own): every save
#              succeeds (another writer is no reason to fail), the file is then one of
#              the two whole, and no temporary file is left. The Linux host does the same.
#
#   wine_excel_seam.sh COMPARE LINUX_HOST LINUX_ADDIN WINDOWS_HOST WINDOWS_ADDIN SOURCE_DIR
#
# The Windows host and add-in may be of either bitness. Exit code 77 (skipped; failed
# under CI=true) when the Windows host, the Windows add-in or its Wine is missing.
set -u
compare=$(realpath -m "$1") linux_host=$(realpath -m "$2") linux_addin=$(realpath -m "$3")
windows_host=$(realpath -m "$4") windows_addin=$(realpath -m "$5") source=$(realpath -m "$6")
wine_run=$source/scripts/wine-run.sh
. "$source/tests/prerequisites.sh"
require_wine "$windows_host" "$windows_addin"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-wine-seam.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

failed=0
fail() {
    echo "$*"
    failed=1
}
# A host that has not finished in this time waits on something it should not.
limit=240

# run SIDE DIR NAME ARGS...: the host of SIDE (linux, windows) in the folder DIR, its
# output in DIR/NAME.txt and DIR/NAME.err.
run() {
    local side=$1 dir=$2 name=$3
    shift 3
    if [ "$side" = linux ]; then
        (cd "$dir" && timeout $limit "$linux_host" "$linux_addin" "$@") >"$dir/$name.txt" 2>"$dir/$name.err"
    else
        (cd "$dir" && timeout $limit "$wine_run" "$windows_host" "$windows_addin" "$@") >"$dir/$name.txt" \
            2>"$dir/$name.err"
    fi
}

# run_both NAME ARGS...: both hosts, then their outputs compared.
run_both() {
    local name=$1 status
    shift
    for side in linux windows; do
        run $side "$work/$side" "$name" "$@"
        status=$?
        [ $status -eq 124 ] && fail "$name: the $side host did not finish in $limit s"
        [ $status -ne 0 ] && { fail "$name: the $side host exited with $status"; cat "$work/$side/$name.err"; }
    done
    "$compare" --paths-by-name "$work/linux/$name.txt" "$work/windows/$name.txt" ||
        fail "$name: the Windows output differs from the Linux output"
}

mkdir -p "$work/linux" "$work/windows"

# Thread-safe functions whose answers are texts of the catalogue, many of them, so that
# every thread calculates some.
for row in $(seq 1 24); do
    echo "A$row: =h_ptX(1;$row;\"Nonsense\")"
    echo "B$row: =rho_ptY($row;100;\"Steam\")"
    echo "C$row: =h_pt($row;100)"
done >"$work/language.sheet"
run_both language "$work/language.sheet" --locale 1049 --thread-locale 1033 --threads 3
grep -q 'Неверное название газа' "$work/windows/language.txt" ||
    fail "language: the Windows add-in answers in another language than it was loaded in"

cat >"$work/window.sheet" <<'SHEET'
A1: N2
B1: 79
A2: O2
B2: 21
D1: =X_Y(A1:B2)
SHEET
run_both window "$work/window.sheet" --automation window --hung-window
grep -q 'written by a worksheet function' "$work/windows/window.txt" ||
    fail "window: the Windows add-in wrote no cells"

# A medium sheet: NP pressures, NT temperatures, values from SEED; the first formula saves
# it to OWN (a shared.cmp of another folder: the file names its medium after itself),
# then SAVES formulas save it to shared.cmp.
medium_sheet() {
    awk -v np="$1" -v nt="$2" -v seed="$3" -v own="$4" -v saves="$5" '
    function column(c,   name) {
        name = ""
        for (; c > 0; c = int((c - 1) / 26)) name = sprintf("%c", 65 + (c - 1) % 26) name
        return name
    }
    BEGIN {
        split("h_pt lam_pt nu_pt cp_pt rho_pt", names, " ")
        last = 2 + 5 * (np + 2) - 1
        range = "A3:" column(nt + 1) last
        printf "A1: =saveCmp(\"%s\";%s)\n", own, range
        for (k = 1; k <= 5; k++) {
            r = 3 + (k - 1) * (np + 2)
            printf "A%d: %s\n", r, names[k]
            for (j = 1; j <= nt; j++) printf "%s%d: %d\n", column(j + 1), r, 10 * j
            for (i = 1; i <= np; i++) {
                printf "A%d: %d\n", r + i, i
                for (j = 1; j <= nt; j++) printf "%s%d: %.6g\n", column(j + 1), r + i, seed + k * 1000 + i * 37 + j * 0.25
            }
        }
        for (s = 1; s <= saves; s++) printf "%s%d: =saveCmp(\"shared.cmp\";%s)\n", column(nt + 3), s, range
    }'
}

saves=150
for side in linux windows; do
    dir=$work/$side/writers
    mkdir -p "$dir"
    mkdir -p "$dir/first" "$dir/second"
    medium_sheet 20 30 1 first/shared.cmp $saves >"$dir/first.sheet"
    medium_sheet 25 12 5 second/shared.cmp $saves >"$dir/second.sheet"
    for writer in first second; do
        run $side "$dir" $writer "$dir/$writer.sheet" --locale 1033 &
    done
    statuses=()
    for job in $(jobs -p); do
        wait "$job"
        statuses+=($?)
    done
    [ "${statuses[*]}" = "0 0" ] || fail "writers: the $side hosts exited with ${statuses[*]}"
    for writer in first second; do
        succeeded=$(grep -c '"shared.cmp"	=saveCmp' "$dir/$writer.txt")
        refused=$(grep -c '"#Error while saving .cmp file!"	=saveCmp("shared' "$dir/$writer.txt")
        echo "writers: $side $writer: $succeeded saves, $refused refused"
        [ "$succeeded" -eq $saves ] || fail "writers: $side $writer: not every save succeeded"
        grep -q "\"$writer/shared.cmp\"	=saveCmp" "$dir/$writer.txt" ||
            fail "writers: $side $writer: its own copy not saved"
    done
    if ! cmp -s "$dir/shared.cmp" "$dir/first/shared.cmp" && ! cmp -s "$dir/shared.cmp" "$dir/second/shared.cmp"; then
        fail "writers: $side: shared.cmp ($(stat -c %s "$dir/shared.cmp" 2>/dev/null) bytes) is neither writer's file"
    fi
    left=$(cd "$dir" && find . -type f | grep -v -x -E '\./(first|second)\.(sheet|txt|err)|\./((first|second)/)?shared\.cmp')
    [ -z "$left" ] && continue
    fail "writers: $side: files left behind: $left"
done
exit $failed
