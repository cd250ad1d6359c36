#!/bin/sh
# FuzzExportsCheck.sh <reference program folder> <shared object>...
# For each shared object, lists the symbols that the programs and libraries of the reference
# folder take from their shared object of the same name which the given one does not export;
# fails if there are any. Without a namesake in the reference folder there is nothing to compare.
set -eu
reference=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Which file of the reference folder needs which shared object: "needed<tab>file" lines.
tab=$(printf '\t')
for file in "$reference"/*; do
  [ -f "$file" ] || continue
  readelf -dW "$file" 2>/dev/null | sed -n "s|.*(NEEDED).*\[\(.*\)\]|\1$tab$file|p"
done >"$work/needs"

defined() { nm -D --defined-only "$1" | awk 'NF == 3 { sub(/@.*/, "", $3); print $3 }' | sort -u; }
status=0
for library in "$@"; do
  name=$(basename "$library")
  [ -f "$reference/$name" ] || continue
  awk -F "$tab" -v name="$name" '$1 == name { print $2 }' "$work/needs" | while read -r user; do
    taken="$work/taken-$(basename "$user")"
    [ -f "$taken" ] || nm -D --undefined-only "$user" | awk '$1 == "U" { print $2 }' >"$taken"
    cat "$taken"
  done | sort -u >"$work/taken"
  defined "$reference/$name" >"$work/theirs"
  defined "$library" >"$work/ours"
  comm -12 "$work/taken" "$work/theirs" | comm -23 - "$work/ours" >"$work/missing"
  if [ -s "$work/missing" ]; then
    echo "$name does not export what the reference folder's users take from it:"
    c++filt <"$work/missing" | paste "$work/missing" - | sed 's/^/  /'
    status=1
  fi
done
exit $status
