#!/bin/bash
# Checks a finished add-in: it exports exactly the names of the export list its build
# wrote (exported_names.txt beside it, from the table of worksheet functions); on
# 32-bit Windows the callback entry carries its decorated name and nothing else does;
# a Windows build imports system DLLs only, no MinGW runtime.
#   check_exports.sh win64|win32|linux BUILD_DIR
# Exits 77 (skipped; failed under CI=true) when the build is absent.
set -u
. "$(dirname "$0")/../prerequisites.sh"
kind=$1 build=$2
case $kind in
  win64) library=$build/Kalvora64.xll objdump=x86_64-w64-mingw32-objdump ;;
  win32) library=$build/Kalvora32.xll objdump=i686-w64-mingw32-objdump ;;
  linux) library=$build/Kalvora64.so ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
list=$build/exported_names.txt
if [[ ! -f $library || ! -f $list ]]; then
  missing "no $library"
fi

if [[ $kind == linux ]]; then
  actual=$(nm -D --defined-only "$library" | awk '{ print $NF }' | sort)
else
  dump=$($objdump -p "$library") || exit 1
  actual=$(awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { on = 0 }
                on { print $NF }' <<<"$dump" | sort)
fi

status=0
expected=$(awk '{ print $1 }' "$list" | sort)
if [[ $kind == win32 ]]; then
  expected=$(sed 's/^SetExcel12EntryPt$/_SetExcel12EntryPt@4/' <<<"$expected" | sort)
fi
if [[ $actual != "$expected" ]]; then
  echo "exports of $library differ from the export list (< expected, > exported):"
  diff <(echo "$expected") <(echo "$actual")
  status=1
fi
echo "$(wc -l <<<"$actual") names exported by $library"

if [[ $kind != linux ]]; then
  imports=$(awk '/DLL Name:/ { print $3 }' <<<"$dump")
  echo "imports:" $imports
  # Every DLL a Windows installation carries; a MinGW runtime DLL is not among them.
  system='^(kernel32|user32|msvcrt|ole32|oleaut32|shlwapi|advapi32|gdi32|shell32|rpcrt4)\.dll$'
  for dll in $imports; do
    if ! [[ ${dll,,} =~ $system ]]; then
      echo "imports $dll, which is not a Windows system DLL"
      status=1
    fi
  done
fi
exit $status
