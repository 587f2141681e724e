#!/usr/bin/env bash
# One program per profile: a second start while the program runs opens no
# second window and no second web view on the profile, brings the running
# window forward and ends with status 0, so its stale view of the learner's
# records never writes over them. Also when the two starts are half a second
# apart, as a double click on the launcher gives them. The window's X11 class
# is the identifier, the installed desktop file's name.
# usage (inside tests/host/virtual-desktop): single-instance.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
identifier=com.veltanor.zoviruvivizedi
key=veltanor.single-instance-test
results() { sed -n 's/^probe-result: //p'; }
read_record="return localStorage.getItem(\"$key\");"

stored=$("$bin/veltanor-host-probe" --expect /index.html --js "localStorage.setItem(\"$key\", \"kept\"); $read_record" | results)
check "a record is stored" '"kept"' "$stored"

# The program names itself before its first thread starts: the thread that
# brings GStreamer up names an unnamed program after its command line, and a
# busy machine can let it do so after the main thread gave the identifier.
LD_PRELOAD="$bin/veltanor-late-program-name.so" "$bin/veltanor" &
held=$!
window=$("$bin/veltanor-x11-probe" wait "$title" 100)
check "a start whose GStreamer thread reads the command line late shows its window" 0 $?
check "its window's class is the identifier" "$identifier $identifier" "$("$bin/veltanor-x11-probe" class "$window")"
"$bin/veltanor-x11-probe" close "$window"
wait "$held"
check "that program ends with status 0" 0 $?

# The program runs; a second copy would overwrite the record with its own.
"$bin/veltanor" &
running=$!
gdbus wait --session --timeout 100 "$identifier"
check "the program owns $identifier on the session bus" 0 $?
window=$("$bin/veltanor-x11-probe" wait "$title" 100)
check "its window appears" 0 $?
check "the window's class is the identifier" "$identifier $identifier" "$("$bin/veltanor-x11-probe" class "$window")"
second=$("$bin/veltanor-host-probe" --expect /index.html --js "localStorage.setItem(\"$key\", \"stale\"); return 1;" 2>&1)
check "a second start ends with status 0" 0 $?
check "the second start ran no page" "" "$(results <<<"$second")"
check "the running window is brought forward" focused "$("$bin/veltanor-x11-probe" focus "$window" 100)"
check "one window" 1 "$("$bin/veltanor-x11-probe" count "$title")"
check "the first program still runs" yes "$(kill -0 "$running" 2>/dev/null && echo yes)"
"$bin/veltanor-x11-probe" close "$window"
wait "$running"
check "the program ends with status 0" 0 $?
check "the record is the first program's" '"kept"' "$("$bin/veltanor-host-probe" --expect /index.html --js "$read_record" | results)"

# Two starts half a second apart: whichever registers first shows the one
# window, the other ends at once with status 0.
for trial in 1 2 3; do
  "$bin/veltanor" &
  one=$!
  sleep 0.5
  "$bin/veltanor" &
  other=$!
  wait -n -p ended "$one" "$other"
  check "trial $trial: one of two starts ends with status 0" 0 $?
  window=$("$bin/veltanor-x11-probe" wait "$title" 100)
  check "trial $trial: the other shows its window" 0 $?
  check "trial $trial: one window" 1 "$("$bin/veltanor-x11-probe" count "$title")"
  "$bin/veltanor-x11-probe" close "$window"
  [ "$ended" = "$one" ] && showing=$other || showing=$one
  wait "$showing"
  check "trial $trial: the program ends with status 0" 0 $?
done
finish
