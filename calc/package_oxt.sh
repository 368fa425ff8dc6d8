#!/bin/sh
# Packs the staged extension folder into an .oxt (a zip) that is the same bytes from the
# same inputs: entries sorted, each with the time SOURCE_DATE_EPOCH (1980-01-01 when
# unset), fixed permissions and no extra fields.
#   package_oxt.sh STAGE OUTPUT.oxt
set -eu
stage=$1
output=$2
epoch=${SOURCE_DATE_EPOCH:-315532800}
find "$stage" -type f -exec chmod 644 {} + -exec touch -h -d "@$epoch" {} +
rm -f "$output"
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -X -D -q "$output" -@)
