#!/usr/bin/env bash
# A damaged database on a nearly full disk: the live database is left empty
# (as a crash can leave it) or damaged, and the disk keeps 0, 16 or 64 KiB
# free at the next start. The copy can then be read but not put back: it must
# stay as it is through that run (WebKit deletes the database it cannot use
# as it closes), the parent is told once, and every record comes back once
# space is free.
# Needs to mount a file system: run as root (the test is skipped otherwise).
# usage (inside tests/host/virtual-desktop): tight-disk.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
in_own_mount_namespace "$@"
. "$(dirname "$0")/storage-checks.sh"
data="$XDG_DATA_HOME"
mount -t tmpfs -o size=16m tmpfs "$data" || { echo "cannot mount a file system here: skipped"; exit "$skipped"; }
# Each of the table's cases this often (set VELTANOR_STORAGE_TRIALS=20 for a long look).
tight_trials="${VELTANOR_STORAGE_TRIALS:-1}"

# Written back and without its log, as WebKit leaves it at a close.
settle() {
  python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("PRAGMA wal_checkpoint(TRUNCATE)")' "$(live_database)"
  rm -f "$(live_database)-wal" "$(live_database)-shm"
}
emptied() { settle; truncate -s 0 "$(live_database)"; }
second_page() { settle; head -c 4096 /dev/urandom | dd of="$(live_database)" bs=1 seek=4096 conv=notrunc status=none; }
header() { settle; head -c 100 /dev/urandom | dd of="$(live_database)" bs=1 conv=notrunc status=none; }

# leave_free KIB: the disk filled but for KIB KiB.
leave_free() {
  dd if=/dev/zero of="$data/filler" bs=64k status=none 2>/dev/null
  dd if=/dev/zero of="$data/filler-tail" bs=1 status=none 2>/dev/null
  [ "$1" -gt 0 ] && truncate -s "-${1}K" "$data/filler"
}

for harm in emptied second_page header; do
  for free in 0 16 64; do
    for trial in $(seq "$tight_trials"); do
      name="$harm, $free KiB free ($trial)"
      rm -rf "$profile" "$data"/filler*
      write a first >/dev/null
      write b "just before the close" >/dev/null
      $harm
      leave_free "$free"
      probe --expect /index.html --js 'return "runs";' >/dev/null
      check_match "$name: the log says what became of the copy" "restored from the copy|its copy .*kept for the next start" \
        "$(cat "$log")"
      check "$name: the parent is told" "$english_heading" "$(notice_heading)"
      rm -f "$data"/filler*
      check "$name: the copy is kept" ok "$(sqlite_check "$(kept_database)")"
      check "$name: every record is back once space is free" '"a=first,b=just before the close"' "$(records)"
    done
  done
done
# More than the least free space, less than a copy of the records needs.
for trial in $(seq "$tight_trials"); do
  rm -rf "$profile" "$data"/filler*
  write a first >/dev/null
  stored "$(probe --expect /index.html --js 'localStorage.setItem("veltanor.kept-test.big", "x".repeat(600000));
    return "stored";')" $?
  leave_free 512
  probe --expect /index.html --js 'return "runs";' >/dev/null
  check_match "room for no copy ($trial): the log says so" "the copy of .* could not be renewed" "$(cat "$log")"
  check "room for no copy ($trial): the parent is told" "$english_heading" "$(notice_heading)"
  rm -f "$data"/filler*
  check "room for no copy ($trial): the records are there" '"a=first,big=600000"' \
    "$(probe --expect /index.html --js 'return "a=" + localStorage.getItem("veltanor.kept-test.a") + ",big=" +
      localStorage.getItem("veltanor.kept-test.big").length;')"
done
umount "$data"
finish
