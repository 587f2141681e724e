#!/usr/bin/env bash
# The window's close when WebKit's network process does not answer (here
# stopped): the page's writes are waited for, then the network process, each
# for a bounded time; then the program ends it and leaves no WebKit process
# behind. A start while the close goes on opens the window again once the
# close is over, rather than ending with nothing shown. The network process
# is stopped once the page is up, and, in the second case, as soon as it
# runs: hung while starting, before it has told WebKit its process id.
# usage (inside tests/host/virtual-desktop): slow-close.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
log="$(mktemp)"
trap 'cat "$log" >&2; rm -f "$log"' EXIT

# webkit_children PID: WebKit's processes started by PID, as "PID NAME" lines.
webkit_children() { ps -o pid=,comm= --ppid "$1" | awk '$2 ~ /^WebKit/ { print $1, $2 }'; }

# network_process_of PID PAUSE: the network process PID started, looked for
# every PAUSE seconds for a while; empty when none came.
network_process_of() {
  local network=""
  for _ in $(seq 2000); do
    network=$(webkit_children "$1" | awk '$2 == "WebKitNetworkPr" { print $1 }')
    [ -n "$network" ] && break
    sleep "$2"
  done
  echo "$network"
}

for moment in "once the page is up" "as soon as it runs"; do
  echo "# the network process stopped $moment"
  : >"$log"
  "$bin/veltanor" 2>>"$log" &
  program=$!
  if [ "$moment" = "as soon as it runs" ]; then
    network=$(network_process_of "$program" 0.005)
    [ -n "$network" ] && kill -STOP "$network"
    window=$("$bin/veltanor-x11-probe" wait "$title" 100)
    check "the window appears" 0 $?
  else
    window=$("$bin/veltanor-x11-probe" wait "$title" 100)
    check "the window appears" 0 $?
    network=$(network_process_of "$program" 0.1)
    [ -n "$network" ] && kill -STOP "$network"
  fi
  check "WebKit's network process runs" yes "$([ -n "$network" ] && echo yes)"
  first_run=$(webkit_children "$program" | awk '{ print $1 }')

  began=$(date +%s.%N)
  "$bin/veltanor-x11-probe" close "$window"
  "$bin/veltanor"
  check "a start during the close ends with status 0" 0 $?
  # The closing window stays until its page's writes are in, and the program
  # waits for the network process before it starts again: no window between.
  for _ in $(seq 600); do
    [ "$("$bin/veltanor-x11-probe" count "$title")" = 0 ] && break
    sleep 0.1
  done
  again=$("$bin/veltanor-x11-probe" wait "$title" 100)
  check "and the window opens again once the close is over" 0 $?
  echo "# the close took $(echo "$(date +%s.%N) - $began" | bc) s to the new window"
  check "the stopped network process is gone" gone "$([ -e "/proc/$network" ] && echo left || echo gone)"
  left=""
  for process in $first_run; do [ -e "/proc/$process" ] && left="$left $process"; done
  check "no WebKit process of the first run is left" "" "$left"
  check "the log says it was stopped" yes "$(grep -q "network process did not end within .* was stopped" "$log" && echo yes)"
  check "the new window is the program started again" veltanor "$(ps -o comm= -p "$program")"

  "$bin/veltanor-x11-probe" close "$again"
  wait "$program"
  check "the program ends with status 0" 0 $?
done
finish
