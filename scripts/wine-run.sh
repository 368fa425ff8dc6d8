#!/bin/bash
# Runs a Windows program under 64-bit Wine, quietly: no Wine debug output, no offer to
# install Mono or Gecko, a UTF-8 locale (Wine maps non-ASCII file names only under
# one). Unix paths in the arguments work as they are (Wine's Z: drive is /).
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# With WINEPREFIX set, that prefix is used (and kept); otherwise a fresh one is made
# for this run and removed afterwards (its first start takes some seconds). A prefix is
# prepared once for the host's automation side: the program id Excel.Application
# names the class id under which kalvora-host.exe offers its running application, and
# the null graphics driver lets it create its (never shown) windows without a display.
set -u
wine=${WINE64:-/usr/lib/wine/wine64}
if [ ! -x "$wine" ]; then
    echo "wine-run.sh: $wine not found" >&2
    exit 127
fi
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-wine.XXXXXX") || exit 1
    trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
fi
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
# Wine's notes about setting up a new prefix are no news.
quiet() {
    "$wine" "$@" 2> >(grep -v -E '^wine: (created the configuration directory|configuration in .* has been updated|failed to open .*rundll32\.exe)' >&2)
}
# Its windows need a display driver: the null driver, so that no display is needed.
if [ ! -e "$WINEPREFIX/.kalvora-host" ]; then
    quiet reg add 'HKCR\Excel.Application\CLSID' /ve /d '{00024500-0000-0000-C000-000000000046}' /f >/dev/null &&
        quiet reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null &&
        touch "$WINEPREFIX/.kalvora-host"
    # The prefix's first processes started with the display driver they found; the
    # next start takes the null one.
    wineserver -w
fi
quiet "$@"
status=$?
wait
exit $status
