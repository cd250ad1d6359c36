#!/usr/bin/env bash
# Checks that the build scripts/run.sh makes (optimised, tests off) builds, at the cost of a
# configure: every command of that build, with the generated source it compiles, must be one
# the optimised test build ran with success; whatever differs is built here.
#   scripts/check-run-build.sh BUILT_DIR RUN_DIR
# BUILT_DIR: the optimised test build, built. RUN_DIR: made here, configured as run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
built=$(cd "$1" && pwd)
run_dir=$2

cmake -S . -B "$run_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIGNDESK_TESTS=OFF >"$run_dir.configure.log" 2>&1 || {
  cat "$run_dir.configure.log" >&2
  echo "The build of scripts/run.sh does not configure." >&2
  exit 1
}
rm -f "$run_dir.configure.log"
run_dir=$(cd "$run_dir" && pwd)

# One line per build statement: output, first input and command, the build folder written as
# BUILD (ninja writes the database one field per line).
statements() {
  ninja -C "$1" -t compdb -x | awk -v dir="$1" '
    function field(line, name) { sub("^    \"" name "\": \"", "", line); sub("\",?$", "", line); return line }
    /^    "command": / { c = field($0, "command") }
    /^    "file": / { f = field($0, "file") }
    /^    "output": / { o = field($0, "output"); line = o "\t" f "\t" c
                        n = index(line, dir)
                        while (n > 0) { line = substr(line, 1, n - 1) "BUILD" substr(line, n + length(dir))
                                        n = index(line, dir) }
                        print line }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
statements "$built" | cut -f2- | sort -u >"$work/built"
statements "$run_dir" >"$work/run"

# Statements of the run build that the test build did not run as they stand, and those whose
# generated source (a unity batch, a resource script) reads otherwise.
awk -F'\t' 'NR == FNR { ran[$0] = 1; next }
             !(($2 "\t" $3) in ran) { print $1 > "/dev/stderr"; next }
             $2 !~ /\.(c|cc|cpp|cxx|h|hpp|inc|rc)$/ { next }
             $2 ~ /^BUILD\// { print $1 "\t" substr($2, 7); next }
             $2 !~ /^\// { print $1 "\t" $2 }' "$work/built" "$work/run" \
  >"$work/generated" 2>"$work/differ"
while IFS=$'\t' read -r output generated; do
  [ -f "$run_dir/$generated" ] || continue # made by a command, compared as such
  if [ ! -f "$built/$generated" ] ||
     ! cmp -s <(sed "s#$run_dir#BUILD#g" "$run_dir/$generated") <(sed "s#$built#BUILD#g" "$built/$generated"); then
    echo "$output" >>"$work/differ"
  fi
done <"$work/generated"

count=$(wc -l <"$work/differ")
if [ "$count" -eq 0 ]; then
  echo "The build of scripts/run.sh runs only commands the optimised test build ran."
  exit 0
fi
echo "The build of scripts/run.sh differs from the optimised test build in $count commands; building them in $run_dir:"
head -20 "$work/differ" | sed 's/^/  /'
xargs -a "$work/differ" -d '\n' ninja -C "$run_dir" || {
  echo "The build of scripts/run.sh does not build." >&2
  exit 1
}
