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
icon|Failed to setup app: invalid window icon: the width and height must not be zero
CASES

# Without the web view runtime: the error dialog naming WebKitGTK (read and
# confirmed by the test build as the user would), then the set-up failure.
# Its link opens in the desktop's web browser.
opened="$(mktemp)"
install_fake_browser "$opened"
dialog=$("$bin/veltanor-host-faults" missing-runtime 2>"$errors")
check "missing runtime: exit status" 101 $?
check "missing runtime: standard error" \
  "Failed to setup app: Could not find the webview runtime, make sure it is installed" "$(tail -n 3 "$errors" | sed -n 2p)"
expected_dialog="title: Error
modal: yes
owner: none
icon: dialog-error, 48 x 48
text: Could not find the WebKitGTK runtime.

Make sure it is installed (the Debian package libwebkit2gtk-4.1-0) or download it from https://webkitgtk.org/

You may have another version of it installed, but this program needs webkit2gtk-4.1.

button: _OK
link: https://webkitgtk.org/ (handled)
open after the link: yes"
check "missing runtime: the dialog" "$expected_dialog" "$dialog"
wait_for_file "$opened"
check "missing runtime: the link opens in the web browser" "https://webkitgtk.org/" "$(cat "$opened")"
rm -f "$opened"
finish
