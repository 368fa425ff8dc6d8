#!/usr/bin/env bash
# The main job: builds both Windows add-ins and the Linux build, then recalculates every
# example sheet through Kalvora64.xll in our stand-in for Excel under wine64, and through
# the Linux build, printing the sheets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh win64 win32 linux

ls -l build/win64/Kalvora64.xll build/win32/Kalvora32.xll build/linux/Kalvora64.so

# One Wine prefix for all sheets (wine-run.sh prepares it for the automation side of the
# functions that write cells).
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-example.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# The medium sheet writes and reads .cmp files relative to the current folder: run each
# sheet in a scratch copy of examples/ so the committed files stay as they are.
run_sheets() {
  local label=$1; shift
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-sheets.XXXXXX")
  cp -r examples "$scratch/"
  for sheet in examples/*.sheet; do
    echo
    echo "=== $sheet through $label"
    (cd "$scratch" && "$@" "$sheet" --grid)
  done
  rm -rf "$scratch"
}

root=$(pwd)
run_sheets "Kalvora64.xll under wine64" "$root/scripts/wine-run.sh" "$root/build/win64/kalvora-host.exe" "$root/build/win64/Kalvora64.xll"
run_sheets "Kalvora64.so (Linux build)" "$root/build/linux/kalvora-host" "$root/build/linux/Kalvora64.so"
