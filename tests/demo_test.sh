#!/bin/sh
# The bundled example converts cleanly: make_example, then mdlfab on its script.
# Usage: demo_test.sh <make_example> <mdlfab> <example directory>
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$3/Gem.mfs" "$dir/"
"$1" "$dir"
cd "$dir"
"$2" Gem.mfs > report.txt
tail -n 1 report.txt | grep -qx 'Success!'
grep -q '^class Gem expands Decoration;' Gem.uc
