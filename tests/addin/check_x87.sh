#!/bin/bash
# Checks that the 32-bit add-in's own code does no x87 arithmetic: in the object files of
# its subsystems the only x87 instructions are the exact ones of the 32-bit calling
# convention (loads, stores, sign, constants, exchanges: a double result travels on the
# x87 stack) and the control-word guard around the runtime's routines. Also that no
# fninit is left anywhere in the linked add-in. Lists, for information, the functions of
# the linked add-in that still compute on the x87 unit: all of them the runtime's.
#   check_x87.sh WIN32_BUILD_DIR
# Exits 77 (skipped; failed under CI=true) when the build is absent.
set -u
. "$(dirname "$0")/../prerequisites.sh"
build=$1
library=$build/Kalvora32.xll
objdump=i686-w64-mingw32-objdump
objects=$(find "$build" -path '*/CMakeFiles/kalvora_*.dir/*.obj' 2>/dev/null | sort)
[[ -f $library && -n $objects ]] || missing "no $library or its objects"

# x87 mnemonics that round, convert or compute; what is left (fld*, fst*, fabs, fchs,
# fldz, fld1, fxch, fnstcw, fldcw, fwait) does not depend on the control word.
arithmetic='^f(add|sub|mul|div|sqrt|prem|scale|rndint|xtract|2xm1|yl2x|yl2xp1|ptan|patan|sin|cos|sincos|i[a-z]+|com|ucom|tst|xam|ninit|init|nclex|clex|rstor|nsave|save|ldenv|nstenv|stenv|bld|bstp)'
x87_by_function() {
    $objdump -d --no-show-raw-insn "$@" | awk -F'\t' -v re="$arithmetic" '
        /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn) }
        NF >= 2 { split($2, w, " "); if (w[1] ~ re) count[fn]++ }
        END { for (f in count) print count[f], f }' | sort -k2
}

status=0
own=$(x87_by_function $objects)
if [[ -n $own ]]; then
    echo "x87 arithmetic in the add-in's own code (count, function):"
    echo "$own"
    status=1
fi
if $objdump -d "$library" | grep -q -w fninit; then
    echo "$library contains fninit"
    status=1
fi
echo "x87 arithmetic left in $library, all in the runtime (count, function):"
x87_by_function "$library" | grep -v -E ' \.gcc_except_table$'
exit $status
