#!/bin/bash
# The 32-bit add-in computes exactly as the 64-bit one: both Windows hosts, each under its
# Wine, calculate every example sheet and a grid of every water and gas function over
# pressures, temperatures, enthalpies, entropies and qualities that include the critical
# point, the region boundaries, the saturation line and points outside the range; the
# printed values (shortest round-trip decimals) must agree to the last bit.
#
#   wine_bitness.sh HOST64 ADDIN64 HOST32 ADDIN32 EXPORT_LIST   (a build's exported_names.txt)
#
# Exit code 77 (skipped; failed under CI=true) when a build or its Wine is missing.
set -u
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tests/prerequisites.sh"
host64=$(realpath -m "$1") addin64=$(realpath -m "$2") host32=$(realpath -m "$3") addin32=$(realpath -m "$4")
names=$5
require_wine "$host64" "$addin64"
require_wine "$host32" "$addin32"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-bitness.XXXXXX") || exit 1
trap 'for p in "$work"/prefix*; do WINEPREFIX=$p wineserver -k 2>/dev/null; done; rm -rf "$work"' EXIT

# One formula per function and point, in column A; a composition range in C1:D4. The
# export list gives each name with its bytes of arguments: water functions take one
# number (8, named ..._p or ..._t) or two (16); gas functions take a composition,
# (p, t|h|s, composition) or (p, t|h|s, composition, ash) by their 4, 20 or 24 bytes.
awk '
function out(f, args) { n++; printf "A%d: =%s(%s)\n", n, f, args }
BEGIN {
    np = split("0.00611657 0.01 0.1 1 10 100 165.292 220.64 220.65 500 1000", P, " ")
    nt = split("0 0.01 50 100 200 350 373.946 374 590 800 1000 2000", T, " ")
    nh = split("0 500 1000 1500 2000 2087.5 2500 2800 3500 5000", H, " ")
    ns = split("0 1 2 3 4.41 5 6 7 8 10 12", S, " ")
    nx = split("0 0.25 0.5 1", X, " ")
    nsp = split("0.00611657 0.1 1 10 100 165.292 220 220.63 220.64", SP, " ")
    nst = split("0 0.01 100 300 350 373.9 373.946", ST, " ")
    ngp = split("0.5 1 10 100", GP, " ")
    G["pt"] = "-50 0 25 500 1500 2500"
    G["ph"] = "-100 0 500 2000"
    G["ps"] = "5 7 9"
    ng = split("\"FlueGas\" \"NaturalGas\" C1:D4", GAS, " ")
    print "C1: CO2\nD1: 13\nC2: H2O\nD2: 11\nC3: O2\nD3: 4\nC4: N2\nD4: 72"
}
$2 == 8 && $1 ~ /_p$/ { for (i = 1; i <= nsp; i++) out($1, SP[i]) }
$2 == 8 && $1 ~ /_t$/ { for (i = 1; i <= nst; i++) out($1, ST[i]) }
$2 == 16 {
    kind = substr($1, index($1, "_") + 1)
    for (i = 1; i <= np; i++) {
        if (kind == "pt") for (j = 1; j <= nt; j++) out($1, P[i] ";" T[j])
        if (kind == "ph") for (j = 1; j <= nh; j++) out($1, P[i] ";" H[j])
        if (kind == "ps") for (j = 1; j <= ns; j++) out($1, P[i] ";" S[j])
        if (kind == "px") for (j = 1; j <= nx; j++) out($1, P[i] ";" X[j])
    }
}
($2 == 4 && $1 !~ /^(xl|Set)/) || $2 == 20 || $2 == 24 {
    kind = substr($1, index($1, "_") + 1, 2)
    for (k = 1; k <= ng; k++) {
        if ($2 == 4) { out($1, GAS[k]); continue }
        m = split(G[kind], V, " ")
        for (i = 1; i <= ngp; i++) for (j = 1; j <= m; j++)
            out($1, GP[i] ";" V[j] ";" GAS[k] ($2 == 24 ? ";0.1" : ""))
    }
}' "$names" >"$work/grid.sheet"
formulas=$(grep -c '^A' "$work/grid.sheet")
[ "$formulas" -gt 5000 ] || { echo "the grid has only $formulas formulas"; exit 1; }

failed=0
for sheet in "$work/grid.sheet" "$source"/examples/*.sheet; do
    name=$(basename "$sheet" .sheet)
    for bits in 64 32; do
        host=host$bits addin=addin$bits
        # The medium sheet reads and writes .cmp files beside it: a scratch copy of examples/.
        mkdir -p "$work/$bits-$name"
        cp -r "$source/examples" "$work/$bits-$name/"
        (cd "$work/$bits-$name" && WINEPREFIX=$work/prefix$bits "$source/scripts/wine-run.sh" "${!host}" "${!addin}" \
            "$sheet" --digits 0) >"$work/$name.$bits" 2>"$work/$name.$bits.err" ||
            { echo "$name: the $bits-bit host failed"; cat "$work/$name.$bits.err"; failed=1; }
    done
    if ! diff "$work/$name.64" "$work/$name.32" >"$work/$name.diff"; then
        echo "$name: the 32-bit results differ from the 64-bit ones (< 64-bit, > 32-bit):"
        head -40 "$work/$name.diff"
        failed=1
    else
        echo "$name: $(wc -l <"$work/$name.64") cells, identical"
    fi
done
echo "grid: $formulas formulas"
exit $failed
