#!/usr/bin/env bash
# scripts/setup run by root (as `sudo bash scripts/setup`) in a clone that a
# user owns: npm runs as that user, with the user's home, and what it installs
# stays the user's, so the user's own set-up after package-lock.json changes
# (the first step of `bash scripts/run`) can replace it. A node_modules/ that
# an earlier set-up left as root's is handed back. The user is "nobody".
# usage: setup-as-root.test.sh
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../host/checks.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as another user"; exit "$skipped"; }
user=nobody
uid=$(id -u "$user") gid=$(id -g "$user") home=$(getent passwd "$user" | cut -d: -f6)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
stubs="$work/stubs"
mkdir "$stubs"
# Every Debian package is installed; npm ci replaces node_modules/ whole and
# records who ran it.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$stubs/dpkg-query"
cat >"$stubs/npm" <<'STUB'
#!/bin/sh
echo "$(id -u) $HOME" >>npm-calls
rm -rf node_modules && mkdir -p node_modules/some-package &&
  : >node_modules/some-package/index.js && : >node_modules/.package-lock.json
STUB
chmod 755 "$stubs"/*

# A clone of the user's: the set-up script and a lock file.
new_clone() {
  rm -rf "$work/clone"
  mkdir -p "$work/clone/scripts"
  cp "$here/../../scripts/setup" "$work/clone/scripts/"
  echo '{}' >"$work/clone/package-lock.json"
  chown -R "$uid:$gid" "$work/clone"
}
setup() { (cd "$work/clone" && PATH="$stubs:$PATH" bash scripts/setup) >"$work/log" 2>&1; }
as_user() { setpriv --reuid="$uid" --regid="$gid" --clear-groups env HOME="$home" "$@"; }
not_the_users() { find "$work/clone" \( ! -uid "$uid" -o ! -gid "$gid" \) -printf '%P ' | sed 's/ $//'; }
lock_changes() { touch -d '+1 minute' "$work/clone/package-lock.json"; }

new_clone
setup
check "a fresh clone: set-up succeeds" 0 $?
check "npm ran once, as the user with the user's home" "$uid $home" "$(cat "$work/clone/npm-calls")"
check "nothing in the clone is root's" "" "$(not_the_users)"
lock_changes
(cd "$work/clone" && as_user env PATH="$stubs:$PATH" bash scripts/setup) >"$work/log" 2>&1
check "after the lock file changes, the user's own set-up succeeds" 0 $?

# What an earlier set-up left: node_modules/ installed by npm as root.
for lock in unchanged changed; do
  new_clone
  mkdir -p "$work/clone/node_modules/old-package"
  : >"$work/clone/node_modules/old-package/index.js"
  : >"$work/clone/node_modules/.package-lock.json"
  touch -d '-1 minute' "$work/clone/package-lock.json"
  [ "$lock" = changed ] && lock_changes
  setup
  check "root's node_modules/, lock $lock: set-up succeeds" 0 $?
  check "root's node_modules/, lock $lock: nothing in the clone is root's" "" "$(not_the_users)"
done
[ "$failures" -eq 0 ] || cat "$work/log"
finish
