#!/bin/sh
# Instructions per call of water worksheet functions, counted by valgrind's callgrind on
# the optimised Linux build (build/linux, RelWithDebInfo; built here if missing).
# A small driver loads Kalvora64.so, looks a function up by its exported name and calls it
# N times with fixed arguments; the count for N = 2000 minus the count for N = 1000,
# divided by 1000, is the cost of one call with start-up and loading cancelled out.
#
#   bench/callgrind_water.sh            all rows below
#   bench/callgrind_water.sh h_pt 10 100   one function and its arguments
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALVORA_BUILD:-$root/build/linux}
library=$build/Kalvora64.so

if [ ! -f "$library" ]; then
    cmake --preset linux -S "$root" >/dev/null
    cmake --build "$build" -j2 --target kalvora_xll >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/driver.c" <<'DRIVER'
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 5) return 2;
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) { fprintf(stderr, "%s\n", dlerror()); return 1; }
    void* f = dlsym(library, argv[2]);
    if (!f) { fprintf(stderr, "no %s\n", argv[2]); return 1; }
    const long n = atol(argv[3]);
    const double x = atof(argv[4]);
    volatile double sink = 0;
    if (argc > 5) {
        const double y = atof(argv[5]);
        double (*two)(double, double) = (double (*)(double, double))f;
        for (long i = 0; i < n; ++i) sink = two(x, y);
    } else {
        double (*one)(double) = (double (*)(double))f;
        for (long i = 0; i < n; ++i) sink = one(x);
    }
    printf("%.17g\n", sink);
    return 0;
}
DRIVER
cc -O2 -o "$work/driver" "$work/driver.c" -ldl

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$work/driver" "$library" "$@" 2>&1 \
        | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

per_call() {
    name=$1
    shift
    a=$(instructions "$name" 1000 "$@")
    b=$(instructions "$name" 2000 "$@")
    echo $(((b - a) / 1000))
}

row() {
    label=$1
    shift
    printf '%-44s %8s\n' "$label" "$(per_call "$@")"
}

if [ $# -gt 0 ]; then
    per_call "$@"
    exit 0
fi

printf '%-44s %8s\n' "row" "instr/call"
row "h_pt region 1 (10 bar, 100 C)" h_pt 10 100
row "h_pt region 2 (1 bar, 200 C)" h_pt 1 200
row "h_pt region 3 (300 bar, 400 C)" h_pt 300 400
row "h_pt region 5 (200 bar, 1000 C)" h_pt 200 1000
row "t_ph region 1 (30 bar, 500 kJ/kg)" t_ph 30 500
row "t_ph region 2 (50 bar, 3500 kJ/kg)" t_ph 50 3500
row "t_ph region 3 (300 bar, 2000 kJ/kg)" t_ph 300 2000
row "t_ph region 5 (100 bar, 5000 kJ/kg)" t_ph 100 5000
row "tsat_p (10 bar)" tsat_p 10
row "psat_t (226.85 C)" psat_t 226.85
row "eta_pt (10 bar, 100 C)" eta_pt 10 100
row "lam_pt (10 bar, 100 C)" lam_pt 10 100
row "sig_t (100 C)" sig_t 100
row "eta_pt region 3 (300 bar, 400 C)" eta_pt 300 400
row "lam_pt region 3 (300 bar, 400 C)" lam_pt 300 400
row "pr_pt region 3 (300 bar, 400 C)" pr_pt 300 400
row "t_ps region 1 (30 bar, 0.5)" t_ps 30 0.5
row "h_ps region 3 (200 bar, 3.8)" h_ps 200 3.8
row "h_px (10 bar, 0.5)" h_px 10 0.5
row "t_px (10 bar, 0.5)" t_px 10 0.5
row "v_ph two-phase (10 bar, 1000 kJ/kg)" v_ph 10 1000
row "v_ph two-phase (200 bar, 2000 kJ/kg)" v_ph 200 2000
row "cp_ps two-phase (10 bar, 4)" cp_ps 10 4
row "h1_p below 165.29 bar (100 bar)" h1_p 100
row "h1_p above 165.29 bar (200 bar)" h1_p 200
row "v1_p above 165.29 bar (200 bar)" v1_p 200
row "h1_t (100 C)" h1_t 100
row "eta1_p above 165.29 bar (200 bar)" eta1_p 200
