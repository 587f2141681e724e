#!/usr/bin/env bash
# What `bash scripts/run` builds: the targets it asks of the build, resolved by
# this build folder's own rules into every command a build from nothing runs,
# compile nothing of the tests or benchmarks and link no program of theirs.
# The scripts run in a copy of their own with cmake, the set-up and the
# program replaced by stubs that record what they were asked.
# usage: run-builds-program.test.sh BUILD-FOLDER
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../host/checks.sh"
build=$(realpath "$1")
source=$(realpath "$here/../..")
grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt" ||
  { echo "skipped: reads a Ninja build folder's rules"; exit "$skipped"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clone/scripts" "$work/clone/build/bin" "$work/stubs"
cp "$source"/scripts/{run,build,media-cache.sh} "$work/clone/scripts/"
printf '#!/bin/sh\n' >"$work/clone/scripts/setup"
printf '#!/bin/sh\necho "$*" >>"%s/cmake-calls"\n' "$work" >"$work/stubs/cmake"
printf '#!/bin/sh\necho started >"%s/started"\n' "$work" >"$work/clone/build/bin/veltanor"
chmod +x "$work/stubs/cmake" "$work/clone/build/bin/veltanor"

VELTANOR_MEDIA_CACHE="$work/cache" PATH="$work/stubs:$PATH" bash "$work/clone/scripts/run" >"$work/log" 2>&1
check "scripts/run ends by starting the program" "0 started" "$? $(cat "$work/started" 2>/dev/null)"
build_call=$(grep '^--build' "$work/cmake-calls")
targets=$(sed -nE 's/.*--target (.*)/\1/p' <<<"$build_call")
check_match "scripts/run names the targets it builds" '.' "$targets"

# Every command a build of those targets from nothing runs, with the folders'
# own paths taken out so that only paths inside the tree remain.
# shellcheck disable=SC2086  # the targets are words
commands=$(ninja -C "$build" -t commands ${targets:-all} | sed -e "s|$source/||g" -e "s|$build/||g")
check_match "the build of those targets compiles the program" 'src/host/main\.cpp' "$commands"
check "it builds nothing of the tests or benchmarks" "" \
  "$(grep -oE '(^|[ ;=])(tests|bench)/[^ ]*' <<<"$commands" | sort -u | head -5)"
programs=$(grep -oE ' -o bin/[^ ]+' <<<"$commands" | sed 's| -o bin/||' | sort -u | tr '\n' ' ')
check "the programs it links are the trainer and the build's own tools" \
  "context-icons generate-permission-tables site-packer veltanor " "$programs"
finish
