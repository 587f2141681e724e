#!/usr/bin/env bash
# The learner's records on a full disk: the data folder is a small file
# system of its own (tmpfs), filled to the last byte before the program
# starts. WebKit deletes a local-storage database it cannot open; every record
# stored before must still be there once the space is free again, five starts
# out of five. A disk that fills during a session may cost the newest write,
# never an older one.
# Needs to mount a file system: run as root (the test is skipped otherwise).
# usage (inside tests/host/virtual-desktop): full-disk.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
in_own_mount_namespace "$@"
results() { sed -n 's/^probe-result: //p'; }

data="$XDG_DATA_HOME"
mount -t tmpfs -o size=16m tmpfs "$data" || { echo "cannot mount a file system here: skipped"; exit "$skipped"; }
kept="$data/com.veltanor.zoviruvivizedi/localstorage-kept"

fill() {  # fill: the data folder's file system to its last byte
  dd if=/dev/zero of="$data/filler" bs=64k 2>/dev/null
  dd if=/dev/zero of="$data/filler-tail" bs=1 2>/dev/null
  check "the disk is full" 0 "$(df --output=avail "$data" | tail -1 | tr -d ' ')"
}
free_space() { rm -f "$data/filler" "$data/filler-tail"; }
probe() { "$bin/veltanor-host-probe" --expect /index.html --js "$1" 2>&1 | results; }
records='const keys = ["veltanor.disk-test.a", "veltanor.disk-test.b", "veltanor.disk-test.c"];
  return keys.map((key) => localStorage.getItem(key)).join(",");'

stored=$(probe 'for (const key of ["a", "b", "c"]) localStorage.setItem("veltanor.disk-test." + key, "record " + key);
  return "stored";')
check "three records are stored" '"stored"' "$stored"
check "the records read back" '"record a,record b,record c"' "$(probe "$records")"

for trial in 1 2 3 4 5; do
  fill
  probe "$records" >/dev/null
  free_space
  check "start $trial on a full disk: every record is there once space is free" \
    '"record a,record b,record c"' "$(probe "$records")"
done

# The disk fills while the program runs: with 1 MiB left, the page fills it
# through local storage itself, then writes once more. What was stored before
# stays; writes of the filling moment may be lost (WebKit writes them in one
# transaction).
check "the kept copy exists" yes "$(ls "$kept"/*.localstorage >/dev/null 2>&1 && echo yes)"
check "one more record" '"stored"' "$(probe 'localStorage.setItem("veltanor.disk-test.d", "record d"); return "stored";')"
fill
truncate -s -1M "$data/filler"
filled=$(probe 'const block = "x".repeat(256 * 1024);
  let stored = 0;
  try {
    for (; stored < 40; stored++) localStorage.setItem("veltanor.disk-test.fill" + stored, block);
  } catch (error) {
    // The store refuses past its quota.
  }
  localStorage.setItem("veltanor.disk-test.newest", "newest");
  return stored;')
# The page's quota holds more than the 1 MiB left, so the disk refuses some of
# the writes: fewer blocks reach it than the page stored. (WebKit rolls a
# failed write back and gives its space back, so the free space read now or
# sampled during the session proves nothing.)
free_space
check "after a session that filled the disk, the older records are there" \
  '"record a,record b,record c,record d"' \
  "$(probe 'return ["a", "b", "c", "d"].map((key) => localStorage.getItem("veltanor.disk-test." + key)).join(",");')"
kept_blocks=$(probe 'let kept = 0;
  for (let index = 0; index < 40; index++) if (localStorage.getItem("veltanor.disk-test.fill" + index) !== null) kept++;
  return kept;')
check "the page stored blocks past the space left" yes "$([ "${filled:-0}" -gt 2 ] && echo yes)"
check "the disk refused some of them (stored $filled, kept $kept_blocks)" yes \
  "$([ -n "$kept_blocks" ] && [ "$kept_blocks" -lt "$filled" ] && echo yes)"
finish
