#!/bin/sh
# Runs one test with a temp folder and a settings folder of its own, so that tests running side
# by side, and anything else on the machine, never see each other's files. Both are made in a
# new folder under the caller's TMPDIR and removed with it when the test ends, whatever its
# outcome; the test's exit status is kept.
#   sd_test_run.sh <program> [arguments...]
folder=$(mktemp -d "${TMPDIR:-/tmp}/sdtest.XXXXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$folder/tmp" "$folder/config" || exit 1
TMPDIR=$folder/tmp
XDG_CONFIG_HOME=$folder/config
export TMPDIR XDG_CONFIG_HOME
"$@"
