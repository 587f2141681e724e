#!/usr/bin/env bash
# Every fatal path of the start-up: its message on standard error and exit
# status 101, provoked by a test build of the host with one part replaced.
# usage (inside tests/host/virtual-desktop): fatal.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

while IFS='|' read -r fault expected; do
  "$bin/veltanor-host-faults" "$fault" >/dev/null 2>"$errors"
  check "$fault: exit status" 101 $?
  check_match "$fault: standard error" "$expected" "$(cat "$errors")"
done <<'CASES'
thread|unable to create thread with 8MiB stack: Resource temporarily unavailable
context|thread 'create-the-generated-app-context' .*provoked failure while building the context.*failed to create the generated application context
setup|Failed to setup app: provoked set-up failure
icon|Failed to setup app: invalid window icon: the icon's width and height must not be zero
CASES
finish
