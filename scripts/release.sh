#!/usr/bin/env bash
# Builds the release bundle dist/Kalvora-<version>.zip: Kalvora64.xll and Kalvora32.xll,
# the LibreOffice Calc extension Kalvora-<version>-linux-x86_64.oxt, the function
# reference in English and Russian, the example workbooks, the water charts, the
# users' README and SHA256SUMS. The version is the project's (CMakeLists.txt).
#
# Rebuilding from the same commit gives the same bytes: the add-ins are linked with
# SOURCE_DATE_EPOCH (default: the time of the last commit) as their time stamp, the
# workbooks carry it as their date, and the zip (like the .oxt inside it) holds its
# entries sorted, with that time, fixed permissions and no extra fields.
#
# KALVORA_RELEASE_BUILD (default build/release) is where the add-ins are built afresh;
# KALVORA_DIST (default dist) where the zip goes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

version=$(sed -n 's/^project(Kalvora VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
  echo "release.sh: no version in CMakeLists.txt" >&2
  exit 1
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
work=${KALVORA_RELEASE_BUILD:-build/release}
dist=${KALVORA_DIST:-dist}
jobs=$(nproc)

# The add-ins, built afresh so that every object and the link see this time stamp.
rm -rf "$work"
for bits in 64 32; do
  cmake --preset "win$bits" -B "$work/win$bits" >/dev/null
  cmake --build "$work/win$bits" --target kalvora_xll -j "$jobs"
done

# The documents come from the Linux build, through the Linux add-in (same sources, same
# registrations); they are made again so that they carry this time stamp.
cmake --preset linux >/dev/null
rm -rf build/linux/documents
rm -f build/linux/Kalvora-*-linux-x86_64.oxt
cmake --build build/linux --target kalvora_documents kalvora_oxt -j "$jobs"

name="Kalvora-$version"
stage="$work/stage/$name"
mkdir -p "$stage/reference" "$stage/examples" "$stage/charts"
cp "$work/win64/Kalvora64.xll" "$work/win32/Kalvora32.xll" "$stage/"
cp "build/linux/$name-linux-x86_64.oxt" "$stage/"
sed "s/@VERSION@/$version/g" release/README.txt > "$stage/README.txt"
cp build/linux/documents/reference/*.html "$stage/reference/"
cp build/linux/documents/examples/*.xlsx "$stage/examples/"
cp build/linux/documents/charts/*.svg build/linux/documents/charts/*.png "$stage/charts/"
(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum > SHA256SUMS)

find "$stage" -type f -exec chmod 644 {} + -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$dist"
zip_path="$(cd "$dist" && pwd)/$name.zip"
rm -f "$zip_path"
(cd "$work/stage" && find "$name" -type f | sort | zip -X -D -q "$zip_path" -@)
ls -l "$zip_path"
unzip -l "$zip_path"

# The Python package as a wheel beside the zip (not in it), built by Debian's interpreter
# from the same sources, without reaching any package index.
rm -rf "$dist"/kalvora-"$version"-*.whl build/python-setup
/usr/bin/python3 -m pip wheel --no-build-isolation --no-index --no-deps --quiet -w "$dist" .
ls -l "$dist"/kalvora-"$version"-*.whl
