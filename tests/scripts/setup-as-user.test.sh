#!/usr/bin/env bash
# scripts/setup run by a user who is not root, with a Debian package missing:
# it names the package and the command that installs it, and leaves apt
# alone (whose own answer would be "Could not open lock file").
# usage: setup-as-user.test.sh
set -uo pipefail
here="$(dirname "$0")"
. "$here/../host/checks.sh"
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# Every package is installed but xdotool; the user is uid 1000.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = xdotool ] && exit 1
printf 'install ok installed'
STUB
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' >"$stubs/id"
printf '#!/bin/sh\necho "$0 $*" >>"%s/calls"\nexit 100\n' "$stubs" >"$stubs/apt-get"
printf '#!/bin/sh\nexit 0\n' >"$stubs/npm"
chmod +x "$stubs"/*

output=$(PATH="$stubs:$PATH" bash "$here/../../scripts/setup" 2>&1)
status=$?
check "setup stops" 1 "$status"
check_match "it names the missing package" 'missing: xdotool' "$output"
check_match "it says how to install it" 'sudo apt-get install --no-install-recommends xdotool' "$output"
check "it does not call apt-get" "" "$(cat "$stubs/calls" 2>/dev/null)"
finish
