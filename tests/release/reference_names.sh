#!/bin/sh
# The reference has one entry per registered function, and none for anything else:
# the names the add-in registers under the page's locale against the entry headings.
#   reference_names.sh HOST ADDIN LCID REFERENCE.html
host=$1 addin=$2 lcid=$3 page=$4
registered=$(mktemp) && described=$(mktemp) || exit 1
trap 'rm -f "$registered" "$described"' EXIT
"$host" "$addin" --locale "$lcid" --registrations | cut -f6 | tr -d '"' | sort >"$registered"
grep -o '<h3 id="f-[^"]*"' "$page" | sed 's/<h3 id="f-//; s/"$//' | sort >"$described"
count=$(wc -l <"$registered")
if [ "$count" -ne 155 ]; then
    echo "the add-in registers $count functions, not 155"
    exit 1
fi
if ! diff "$registered" "$described"; then
    echo "< registered, not described once; > described, not registered (or twice)"
    exit 1
fi
echo "$page: $count functions, each described once"
