#!/usr/bin/env bash
# A crashed web content process: the page comes back by itself, and a process
# that keeps ending stops the program with status 101 instead of looping.
# usage (inside tests/host/virtual-desktop): recovery.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
scratch=$(mktemp -d)
trap 'kill "${probe:-}" 2>/dev/null; rm -rf "$scratch"' EXIT

# Each page shown reports itself, then waits (for ever) for its process to be
# killed; the next step waits for the page to come back.
report='return { origin: performance.timeOrigin, kept: sessionStorage.getItem("kept") };'
steps=(--expect /development/index.html --js "sessionStorage.setItem(\"kept\", \"yes\"); $report")
for _ in 1 2 3 4; do
  steps+=(--expect /development/index.html --js 'await new Promise(() => {});'
    --expect-reload /development/index.html --js "$report")
done
coproc run { exec "$bin/veltanor-host-probe" "${steps[@]}" 2>"$scratch/stderr"; }
probe=$run_PID

next_result() { local line; while read -r -t 60 -u "${run[0]}" line; do
  case "$line" in "probe-result: "*) echo "${line#probe-result: }"; return ;; esac; done; }
kill_web_process() { pkill -KILL -P "$probe" -f WebKitWebProcess; }
later() { node -e 'const [a, b] = process.argv.slice(1).map(JSON.parse); console.log(b.origin > a.origin)' "$@"; }

first=$(next_result)
kill_web_process
interrupted=$(next_result)
after=$(next_result)
check_match "the killed page's script is cut off" '^\{"scriptError"' "$interrupted"
check "the page is shown again after its process crashed" true "$(later "$first" "${after:-{\}}")"
check "the session's storage is kept over the reload" yes "$(json_field "${after:-{\}}" kept)"
check "the crash is reported" 1 \
  "$(grep -c "^veltanor: the web view's content process ended (it crashed); reloading veltanor://veltanor.localhost/development/index.html$" "$scratch/stderr")"

# Three more within the minute: the fourth end in a row is fatal.
for _ in 1 2; do
  kill_web_process
  next_result >/dev/null
  next_result >/dev/null
done
kill_web_process
wait "$probe"
check "a process that keeps ending stops the program" 101 $?
check_match "with a message naming the page" \
  "the web view's content process keeps ending \(it crashed\) while showing veltanor://veltanor\.localhost/development/index\.html" \
  "$(cat "$scratch/stderr")"
finish
