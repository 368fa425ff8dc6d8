#!/bin/sh
# Each add-in carries the version resource Windows shows in its Properties: the fixed
# file and product version and the strings ProductName, FileDescription, FileVersion
# and ProductVersion, all with the project's version.
#   version_resource.sh VERSION ADDIN.xll...
version=$1
shift
major=${version%%.*} rest=${version#*.}
minor=${rest%%.*} patch=${rest#*.}
status=0
for addin in "$@"; do
    # The fixed part follows the signature 0xFEEF04BD and the structure's version:
    # FileVersionMS, FileVersionLS, ProductVersionMS, ProductVersionLS, little-endian.
    at=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$addin" | head -n 1 | cut -d: -f1)
    if [ -z "$at" ]; then
        echo "$addin: no version resource"; status=1; continue
    fi
    fixed=$(od -An -v -tu2 -j $((at + 8)) -N 16 "$addin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    if [ "$fixed" != "$minor $major 0 $patch $minor $major 0 $patch" ]; then
        echo "$addin: fixed file/product version words are '$fixed', not $version"; status=1
    fi
    strings=$(strings -el "$addin")
    for key in ProductName FileDescription FileVersion ProductVersion; do
        value=$(printf '%s\n' "$strings" | grep -A1 -x "$key" | sed -n 2p)
        case $key in
        ProductName) expected=Kalvora ;;
        FileDescription) expected="Kalvora: *" ;;
        *) expected=$version ;;
        esac
        # shellcheck disable=SC2254
        case $value in
        $expected) ;;
        *) echo "$addin: $key is '$value'"; status=1 ;;
        esac
    done
    [ $status -eq 0 ] && echo "$addin: version resource $version ($(printf '%s\n' "$strings" | grep -A1 -x FileDescription | sed -n 2p))"
done
exit $status
