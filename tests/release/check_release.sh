#!/usr/bin/env bash
# The release bundle as scripts/release.sh writes it: it holds the listed files, its
# SHA256SUMS verify and cover every other file, the add-ins are the 64-bit and the
# 32-bit Windows DLL, each with the version resource of the project's version, the Calc
# extension holds its component, and a second build (the add-ins built again in other
# folders) is byte-identical.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(sed -n 's/^project(Kalvora VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
name="Kalvora-$version"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" build/release-again' EXIT
log="$scratch/release.log"
bash scripts/release.sh >"$log" 2>&1 || { cat "$log"; exit 1; }
zip="dist/$name.zip"

unzip -q "$zip" -d "$scratch/unpacked"
(cd "$scratch/unpacked" && find . -type f | sed 's|^\./||' | sort) >"$scratch/files"
cat >"$scratch/expected" <<LIST
$name/$name-linux-x86_64.oxt
$name/Kalvora32.xll
$name/Kalvora64.xll
$name/README.txt
$name/SHA256SUMS
$name/charts/water-Ts-ru.png
$name/charts/water-Ts-ru.svg
$name/charts/water-Ts.png
$name/charts/water-Ts.svg
$name/charts/water-hs-ru.png
$name/charts/water-hs-ru.svg
$name/charts/water-hs-turbine-ru.png
$name/charts/water-hs-turbine-ru.svg
$name/charts/water-hs-turbine.png
$name/charts/water-hs-turbine.svg
$name/charts/water-hs.png
$name/charts/water-hs.svg
$name/examples/gas.xlsx
$name/examples/medium.xlsx
$name/examples/turbine.xlsx
$name/examples/water.xlsx
$name/reference/reference-en.html
$name/reference/reference-ru.html
LIST
diff "$scratch/expected" "$scratch/files" || { echo "the bundle does not hold the listed files"; exit 1; }

cd "$scratch/unpacked/$name"
sha256sum --quiet -c SHA256SUMS
diff <(grep -v '^SHA256SUMS$' ../../files | sed "s|^$name/||" | grep -v '^SHA256SUMS$') \
     <(sed 's/^[0-9a-f]*  //' SHA256SUMS) || { echo "SHA256SUMS does not list every file"; exit 1; }
objdump -f Kalvora64.xll | grep -q 'file format pei-x86-64' || { echo "Kalvora64.xll is no 64-bit DLL"; exit 1; }
objdump -f Kalvora32.xll | grep -q 'file format pei-i386' || { echo "Kalvora32.xll is no 32-bit DLL"; exit 1; }
grep -q "Vestrand_v$version" README.txt
unzip -l "$name-linux-x86_64.oxt" | grep -q ' kalvora_calc.so$' || { echo "the .oxt holds no component"; exit 1; }
grep -q "unopkg add $name-linux-x86_64.oxt" README.txt || { echo "README.txt does not say how to install the .oxt"; exit 1; }
cd - >/dev/null
# Windows' file properties show the product and the project's version for both add-ins.
tests/release/version_resource.sh "$version" "$scratch/unpacked/$name/Kalvora64.xll" "$scratch/unpacked/$name/Kalvora32.xll"

# The Python package's wheel beside the zip, with its extension module.
wheel=$(ls dist/kalvora-"$version"-*.whl)
unzip -l "$wheel" | grep -q 'kalvora/_core\.' || { echo "$wheel holds no kalvora._core"; exit 1; }
unzip -l "$wheel" | grep -q 'kalvora/__init__\.py' || { echo "$wheel holds no kalvora package"; exit 1; }

KALVORA_RELEASE_BUILD=build/release-again KALVORA_DIST="$scratch/again" bash scripts/release.sh >"$log" 2>&1 ||
    { cat "$log"; exit 1; }
cmp "$zip" "$scratch/again/$name.zip" || { echo "a second build of the bundle differs from the first"; exit 1; }
echo "$zip: $(stat -c %s "$zip") bytes, $(wc -l <"$scratch/files") files, sums verify, rebuilt byte-identical"
