#!/usr/bin/env bash
# Sets up a private Wine that runs 32-bit Windows programs on a machine whose kernel
# refuses i386 code: Debian's Wine, both halves unpacked into a folder of our own, with
# wine64 and the wineserver running natively and the i386 loader run by qemu-i386
# (user-mode emulation, from the backports suite: older releases map memory so slowly
# that every process start takes a minute). Nothing is installed into the system: the
# packages are fetched with apt-get through a private configuration and unpacked with
# dpkg-deb, and the machine keeps its architecture list, binfmt settings and files.
#
#   scripts/setup-wine32.sh           sets up (once) and prints the 32-bit loader
#   scripts/setup-wine32.sh --loader  prints the 32-bit loader if set up, else fails
#
# The folder is $KALVORA_WINE32_DIR (default ~/.cache/kalvora-wine32). A finished set-up
# is reused as it is; an interrupted one is finished (downloads already made are kept).
set -euo pipefail
dir=${KALVORA_WINE32_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvora-wine32}
root=$dir/root
loader=$root/usr/lib/wine/wine
stamp=$dir/complete
version=2
if [[ -f $stamp && $(cat "$stamp") == "$version" ]]; then
    echo "$loader"
    exit 0
elif [[ ${1:-} == --loader ]]; then
    echo "setup-wine32.sh: no 32-bit Wine in $dir (run scripts/setup-wine32.sh)" >&2
    exit 1
fi
mkdir -p "$dir/apt/lists/partial" "$dir/apt/archives/partial" "$dir/debs"
: >"$dir/apt/status"

# The machine's own Debian mirror and release, with the backports suite added, for
# amd64 and i386 alike.
. /etc/os-release
mirror=$(awk '/^URIs:/ && $2 ~ /debian\/?$/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
if [[ -z $mirror ]]; then
    mirror=$(awk '$1 == "deb" && $0 ~ / '"$VERSION_CODENAME"' / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
        /etc/apt/sources.list 2>/dev/null || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}
cat >"$dir/apt/sources.list" <<EOF
deb [arch=amd64,i386] $mirror $VERSION_CODENAME main
deb [arch=amd64,i386] $mirror $VERSION_CODENAME-backports main
EOF
apt=(apt-get -qq -o Dir::Etc::sourcelist="$dir/apt/sources.list" -o Dir::Etc::sourceparts=-
     -o Dir::State::Lists="$dir/apt/lists" -o Dir::State::status="$dir/apt/status"
     -o Dir::Cache="$dir/apt" -o Dir::Cache::archives="$dir/apt/archives"
     -o APT::Architecture=amd64 -o APT::Architectures::=amd64 -o APT::Architectures::=i386
     -o Debug::NoLocking=1 -o APT::Sandbox::User=root -o APT::Install-Recommends=false)
echo "setup-wine32: fetching the package lists" >&2
"${apt[@]}" update

# Wine's version is the one the machine's wine64 has, so that both share one wineserver
# protocol; qemu comes from backports.
wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null || true)
pin=${wine_version:+=$wine_version}
echo "setup-wine32: downloading Wine${wine_version:+ $wine_version} (i386 and amd64) and qemu-user" >&2
# With an empty package status apt resolves the whole closure of what is asked for.
"${apt[@]}" install --download-only -y "wine32:i386$pin" "libwine:i386$pin" \
    "wine64$pin" "wine64-preloader$pin" "libwine:amd64$pin" "wine$pin" >/dev/null
"${apt[@]}" install --download-only -y -t "$VERSION_CODENAME-backports" qemu-user >/dev/null

echo "setup-wine32: unpacking into $root" >&2
rm -rf "$root"
mkdir -p "$root"
for deb in "$dir"/apt/archives/*.deb; do
    dpkg-deb -x "$deb" "$root"
done

qemu=$root/usr/bin/qemu-i386
[[ -x $qemu ]] || { echo "setup-wine32: no qemu-i386 among the unpacked packages" >&2; exit 1; }
[[ -x $loader ]] || { echo "setup-wine32: no i386 Wine loader among the unpacked packages" >&2; exit 1; }

# Wine's user32 imports zlib1.dll, which Debian ships with the MinGW libraries, outside
# the folders where Wine looks for its DLLs: put a copy beside each half's (what a new
# prefix's set-up needs; programs find theirs in the prefix, where wine-run.sh puts it).
cp "$root/usr/x86_64-w64-mingw32/lib/zlib1.dll" "$root/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/"
cp "$root/usr/i686-w64-mingw32/lib/zlib1.dll" "$root/usr/lib/i386-linux-gnu/wine/i386-windows/"

# The i386 programs' own library cache, so that the emulated dynamic linker finds the
# copy's i386 libraries and never the machine's /lib32.
mkdir -p "$root/etc"
echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
ldconfig -r "$root"

# The i386 loader's preloader would be started by exec, which the kernel refuses; without
# it Wine starts its processes through the loader itself, which is now a native script.
rm -f "$root/usr/lib/wine/wine-preloader"
mv "$loader" "$loader.i386"
cat >"$loader" <<EOF
#!/bin/sh
# The i386 Wine loader under user-mode emulation, with this folder as its root for
# absolute paths; argv[0] stays this script, which Wine starts again for new processes.
exec "$qemu" -L "$root" -0 "\$0" "$loader.i386" "\$@"
EOF
chmod +x "$loader"
echo "$version" >"$stamp"
echo "$loader"
