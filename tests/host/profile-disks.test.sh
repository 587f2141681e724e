#!/usr/bin/env bash
# The learner's records on disks of their own: a profile made read-only, a
# disk that fills while the program runs, and one disk seen under another
# device number (a USB disk, volumes renumbered at boot). What was stored
# before is read back; when nothing can be saved, the parent is told once, in
# the interface's language, and the course runs on.
# Needs to mount file systems: run as root (the test is skipped otherwise);
# the renumbered disk needs loop devices (that case is skipped without them).
# usage (inside tests/host/virtual-desktop): profile-disks.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
in_own_mount_namespace "$@"
. "$(dirname "$0")/storage-checks.sh"
data="$XDG_DATA_HOME"
mount -t tmpfs -o size=16m tmpfs "$data" || { echo "cannot mount a file system here: skipped"; exit "$skipped"; }
runs='return "runs";'

for trial in $(seq "$trials"); do
  rm -rf "$profile"
  write a first >/dev/null
  probe --expect /index.html --js 'localStorage.setItem("vel-tanor-language-manual", "th");
    localStorage.setItem("veltanor.kept-test.b", "just before the close"); return "stored";' >/dev/null
  mount --bind "$profile" "$profile" && mount -o remount,bind,ro "$profile"
  check "a read-only profile ($trial): the records are read" '"a=first,b=just before the close"' "$(records)"
  check "a read-only profile ($trial): the parent is told, in the stored language" "$thai_heading" "$(notice_heading)"
  check_match "a read-only profile ($trial): the log says so" "local storage: .*cannot be written: Read-only file system" \
    "$(cat "$log")"
  umount "$profile"
  check "a read-only profile ($trial): the records are there once it can be written" \
    '"a=first,b=just before the close"' "$(records)"
done

# fill: the data folder's file system to its last byte
fill() {
  dd if=/dev/zero of="$data/filler" bs=64k status=none 2>/dev/null
  dd if=/dev/zero of="$data/filler-tail" bs=1 status=none 2>/dev/null
}
for trial in $(seq "$trials"); do
  rm -rf "$profile" "$data"/filler*
  write a first >/dev/null
  output="$(mktemp)"
  "$bin/veltanor-host-probe" \
    --expect /index.html --js 'localStorage.setItem("veltanor.kept-test.b", "before the disk filled"); return "stored";' \
    --expect /index.html --after-dialog --js "$runs" >"$output" 2>"$log" &
  running=$!
  probe_line "$output" "$running" probe-result 1 >/dev/null
  # WebKit writes a moment later: the disk fills once the record is on it.
  for _ in $(seq 300); do
    python3 -c 'import sqlite3, sys
sys.exit(0 if sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True).execute(
    "SELECT 1 FROM ItemTable WHERE key = ?", ("veltanor.kept-test.b",)).fetchone() else 1)' "$(live_database)" 2>/dev/null && break
    sleep 0.1
  done
  fill
  wait "$running"
  sed -n 's/^probe-dialog: //p' "$output" >"$dialogs"
  check "a disk that fills ($trial): the course runs on" '"runs"' "$(probe_line "$output" "$running" probe-result 2)"
  check "a disk that fills ($trial): the parent is told" "$english_heading" "$(notice_heading)"
  check_match "a disk that fills ($trial): the log says so" "local storage: the disk holding .* is full" "$(cat "$log")"
  rm -f "$output" "$data"/filler*
  check "a disk that fills ($trial): the records are there once space is free" \
    '"a=first,b=before the disk filled"' "$(records)"
done
umount "$data"

# One disk image on two loop devices in turn: another device number, the
# same files.
image="$(mktemp)"
spare="$(mktemp)"
truncate -s 32M "$image" "$spare"
# Two loop devices, the image on one of them at a time.
if mkfs.ext4 -q -F "$image" 2>/dev/null && device=$(losetup -f --show "$image" 2>/dev/null) &&
  other=$(losetup -f --show "$spare" 2>/dev/null) && losetup -d "$other"; then
  for trial in $(seq "$trials"); do
    mount "$device" "$data"
    rm -rf "$profile"
    write a first >/dev/null
    write b "just before the close" >/dev/null
    before=$(stat -c %d "$data")
    umount "$data"
    losetup -d "$device"
    losetup "$other" "$image"
    other="$device"
    device=$(losetup -j "$image" | cut -d: -f1)
    mount "$device" "$data"
    check "a renumbered disk ($trial): another device number" yes \
      "$([ "$(stat -c %d "$data")" != "$before" ] && echo yes)"
    check "a renumbered disk ($trial): every record is read back" '"a=first,b=just before the close"' "$(records)"
    check "a renumbered disk ($trial): nothing is put back over it" "" "$(grep "restored" "$log")"
    umount "$data"
  done
  losetup -d "$device"
else
  echo "no loop devices here: the renumbered disk is skipped"
fi
rm -f "$image" "$spare"
finish
