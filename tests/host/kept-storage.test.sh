#!/usr/bin/env bash
# The learner's records in the real host when the profile is harmed between
# runs: a database damaged in place, garbage over it, a profile copied with
# new files, a database lost after a write made just before the window
# closed, many records written at once just before the close, storage the
# page emptied, and a profile the program cannot write
# (the folder a file, the database's name a folder). Every record written
# before the window closed is read back, and the parent is told, in the
# interface's language, when nothing can be saved.
# usage (inside tests/host/virtual-desktop): kept-storage.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/storage-checks.sh"

# two_sessions: a fresh profile with two records, the second written just
# before the window closed.
two_sessions() {
  rm -rf "$profile"
  write a first >/dev/null
  write b "just before the close" >/dev/null
}
both='"a=first,b=just before the close"'

# overwrite FILE OFFSET LENGTH: garbage over part of the file, in place.
overwrite() {
  head -c "$3" /dev/urandom | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# WebKit may leave its last pages in the write-ahead log, which then hides
# damage to the same pages of the file: written back first, as SQLite does
# on the next start's close.
harm_second_page() {
  python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("PRAGMA wal_checkpoint(TRUNCATE)")' "$(live_database)"
  overwrite "$(live_database)" 4096 4096
}
harm_header() { overwrite "$(live_database)" 0 100; }
harm_whole_file() { overwrite "$(live_database)" 0 "$(stat -c %s "$(live_database)")"; }

for harm in harm_second_page harm_header harm_whole_file; do
  for trial in $(seq "$trials"); do
    two_sessions
    inode=$(stat -c %i "$(live_database)")
    $harm
    check "$harm ($trial): the database is damaged in place" "$inode" "$(stat -c %i "$(live_database)")"
    check "$harm ($trial): SQLite finds the damage" no "$([ "$(sqlite_check "$(live_database)")" = ok ] && echo yes || echo no)"
    check "$harm ($trial): every record is read back" "$both" "$(records)"
    check_match "$harm ($trial): the log says it was restored" "was damaged; restored from the copy" "$(cat "$log")"
    write c "after the damage" >/dev/null
    check "$harm ($trial): the session's record stays, with the earlier ones" \
      '"a=first,b=just before the close,c=after the damage"' "$(records)"
    check "$harm ($trial): the copy passes SQLite's check" ok "$(sqlite_check "$(kept_database)")"
  done
done

for trial in $(seq "$trials"); do
  two_sessions
  # A backup put back: every file new, the copy's files too.
  cp -a "$profile" "$profile.backup"
  rm -rf "$profile"
  cp -a "$profile.backup" "$profile"
  rm -rf "$profile.backup"
  check "a copied profile ($trial): every record is read back" "$both" "$(records)"
  check "a copied profile ($trial): nothing is put back over it" "" "$(grep "restored" "$log")"
done

for trial in $(seq "$trials"); do
  two_sessions
  rm -f "$(live_database)"*
  check "a database lost after the window closed ($trial): the copy held the last record" "$both" "$(records)"
done

# Many records stored at once just before the close: the page's process is
# still sending them to WebKit's network process as the window closes.
burst=20000
for trial in $(seq "$trials"); do
  rm -rf "$profile"
  stored "$(probe --expect /index.html --js "for (let i = 0; i < $burst; i++) localStorage.setItem('veltanor.kept-test.' + i, 'record ' + i);
    return 'stored';")" $?
  check "a burst of records just before the close ($trial): every one is read back" "$burst" \
    "$(probe --expect /index.html --js 'return Object.keys(localStorage).filter((key) => key.startsWith("veltanor.kept-test.")).length;')"
done

for trial in $(seq "$trials"); do
  two_sessions
  probe --expect /index.html --js 'for (const key of Object.keys(localStorage)) localStorage.removeItem(key);
    return localStorage.length;' >/dev/null
  check "storage emptied ($trial): it stays empty" '""' "$(records)"
  check "storage emptied ($trial): nothing is said to be restored" "" "$(grep "local storage" "$log")"
  check "storage emptied ($trial): the next start too" '""' "$(records)"
done

# A profile the program cannot write: the page still runs, the parent is told
# once, the log names what happened.
runs='return "runs";'
rm -rf "$profile"
mkdir -p "$(dirname "$profile")"
touch "$profile"
check "the profile folder a file: the course runs" '"runs"' "$(probe --expect /index.html --js "$runs")"
check "the profile folder a file: the parent is told" "$english_heading" "$(notice_heading)"
check_match "the profile folder a file: the log says so" "local storage: .*cannot be made" "$(cat "$log")"
check "in Thai when the desktop is Thai" "$thai_heading" \
  "$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=th_TH.UTF-8 probe --expect /index.html --js "$runs" >/dev/null; notice_heading)"
rm -f "$profile"

two_sessions
probe --expect /index.html --js 'localStorage.setItem("vel-tanor-language-manual", "th"); return "th";' >/dev/null
check "a sound profile: nobody is told" "(none)" "$(notice_heading)"
mv "$(live_database)" "$profile/moved-away"
rm -f "$(live_database)"-*
mkdir "$(live_database)"
check "the database's name a folder: the course runs" '"runs"' "$(probe --expect /index.html --js "$runs")"
check "the database's name a folder: the parent is told" "$english_heading" "$(notice_heading)"
check_match "the database's name a folder: the log says so" "local storage: .*is not a file" "$(cat "$log")"
check "one notice a run" 1 "$(wc -l <"$dialogs")"
finish
