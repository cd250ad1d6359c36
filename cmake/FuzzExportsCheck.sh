#!/bin/sh
# FuzzExportsCheck.sh <shared object> <reference program folder>
# Lists the symbols that the programs and libraries of the reference folder take from their
# shared object of the same name which the given one does not export, and fails if there are
# any. Without a namesake in the reference folder there is nothing to compare.
set -eu
library=$1
reference=$2
name=$(basename "$library")
[ -f "$reference/$name" ] || exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: >"$work/taken"
for file in "$reference"/*; do
  [ -f "$file" ] || continue
  if readelf -dW "$file" 2>/dev/null | grep -F "(NEEDED)" | grep -qF "[$name]"; then
    nm -D --undefined-only "$file" | awk '$1 == "U" { print $2 }' >>"$work/taken"
  fi
done
defined() { nm -D --defined-only "$1" | awk 'NF == 3 { sub(/@.*/, "", $3); print $3 }' | sort -u; }
defined "$reference/$name" >"$work/theirs"
defined "$library" >"$work/ours"
sort -u "$work/taken" | comm -12 - "$work/theirs" | comm -23 - "$work/ours" >"$work/missing"
if [ -s "$work/missing" ]; then
  echo "$name does not export what the reference folder's users take from it:"
  c++filt <"$work/missing" | paste "$work/missing" - | sed 's/^/  /'
  exit 1
fi
