#!/bin/bash
# Runs a Windows program under Wine, quietly: no Wine debug output, no offer to install
# Mono or Gecko, a UTF-8 locale (Wine maps non-ASCII file names only under one). Unix
# paths in the arguments work as they are (Wine's Z: drive is /). A 64-bit program runs
# under the machine's wine64; a 32-bit one under the private 32-bit Wine that
# scripts/setup-wine32.sh sets up.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   scripts/wine-run.sh --available PROGRAM.exe   fails (127) when its Wine is missing
#
# With WINEPREFIX set, that prefix is used (and kept); otherwise a fresh one is made
# for this run and removed afterwards (its first start takes some seconds). A prefix is
# prepared once for the host's automation side: the program id Excel.Application
# names the class id under which kalvora-host.exe offers its running application, and
# the null graphics driver lets it create its (never shown) windows without a display.
set -u
here=$(dirname "$0")
check_only=false
if [ "${1:-}" = --available ]; then
    check_only=true
    shift
fi

# The machine field of the PE header: 014c for i386.
machine=
if [ -f "${1:-}" ]; then
    pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    [ -n "$pe" ] && machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
fi
if [ "$machine" = 014c ]; then
    wine=$("$here/setup-wine32.sh" --loader) || exit 127
    wine64=$(dirname "$wine")/wine64
else
    wine=${WINE64:-/usr/lib/wine/wine64}
    wine64=$wine
    if [ ! -x "$wine" ]; then
        echo "wine-run.sh: $wine not found" >&2
        exit 127
    fi
fi
$check_only && exit 0

if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-wine.XXXXXX") || exit 1
    trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
fi
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
# Wine's notes about setting up a new prefix are no news.
quiet() {
    "$@" 2> >(grep -v -E '^wine: (created the configuration directory|configuration in .* has been updated|failed to open .*rundll32\.exe)' >&2)
}
register_application() {
    quiet "$wine64" reg add 'HKCR\Excel.Application\CLSID' /ve /d '{00024500-0000-0000-C000-000000000046}' /f >/dev/null
}
# Its windows need a display driver: the null driver, so that no display is needed.
if [ ! -e "$WINEPREFIX/.kalvora-host" ]; then
    if [ "$machine" = 014c ]; then
        # The private Wine's user32 imports zlib1.dll, which Debian keeps with the MinGW
        # libraries, where a program does not look: the prefix's system folders get a
        # copy. The prefix exists after a first start, whose program fails for this.
        [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] || register_application 2>/dev/null
        mingw=$(dirname "$wine")/../..
        cp "$mingw/x86_64-w64-mingw32/lib/zlib1.dll" "$WINEPREFIX/drive_c/windows/system32/" &&
            cp "$mingw/i686-w64-mingw32/lib/zlib1.dll" "$WINEPREFIX/drive_c/windows/syswow64/" || exit 1
    fi
    register_application &&
        quiet "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null &&
        touch "$WINEPREFIX/.kalvora-host"
    # The prefix's first processes started with the display driver they found; the
    # next start takes the null one.
    wineserver -w
fi
quiet "$wine" "$@"
status=$?
wait
exit $status
