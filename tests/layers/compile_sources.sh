#!/bin/sh
# compile_sources.sh COMPILER SOURCE_DIR FLAGS... -- SOURCES...
# Checks that every source of a target compiles with COMPILER (syntax and templates, no
# code): the cores are kept to standard C++ that more than one compiler accepts.
compiler=$1 source_dir=$2
shift 2
flags=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    flags="$flags $1"
    shift
done
shift
status=0
for source in "$@"; do
    case "$source" in
        *.cpp) ;;
        *) continue ;;
    esac
    case "$source" in
        /*) path=$source ;;
        *) path=$source_dir/$source ;;
    esac
    # shellcheck disable=SC2086
    if ! "$compiler" -std=c++20 -Wall -Wextra -fsyntax-only $flags "$path"; then
        echo "does not compile with $compiler: $path"
        status=1
    fi
done
exit $status
