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
bin="$(realpath "$1")"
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

# A database and its copy both beyond reading: the parent is told the
# records are lost, once.
two_sessions
harm_whole_file
head -c 4096 /dev/urandom | dd of="$(kept_database)" conv=notrunc status=none
check "both damaged: the course runs" '""' "$(records)"
check "both damaged: the parent is told the records are lost" "Your child's earlier progress could not be recovered" \
  "$(notice_heading)"
check_match "both damaged: the log says so" "its copy is damaged too: the records are lost" "$(cat "$log")"
check "both damaged: the next start says nothing more" "(none)" "$(records >/dev/null; notice_heading)"

# A relative data folder is no folder at all: the usual one is used, from
# wherever the program starts.
elsewhere="$(mktemp -d)"
mkdir -p "$elsewhere/one" "$elsewhere/two"
rm -rf "$profile"
(cd "$elsewhere/one" && XDG_DATA_HOME=relative-data write a "from one folder") >/dev/null
check "a relative data folder: the record is read from another folder" '"a=from one folder"' \
  "$(cd "$elsewhere/two" && XDG_DATA_HOME=relative-data records)"
check "a relative data folder: nothing is kept under the start's folder" "" "$(ls "$elsewhere/one")"
check "a relative data folder: the usual profile is used" '"a=from one folder"' "$(records)"
rm -rf "$elsewhere"

# A profile the program cannot write: the page still runs, the parent is told
# once, the log names what happened.
runs='return "runs";'
rm -rf "$profile"
mkdir -p "$(dirname "$profile")"
touch "$profile"
check "the profile folder a file: the course runs" '"runs"' "$(probe --expect /index.html --js "$runs")"
check "the profile folder a file: the parent is told" "$english_heading" "$(notice_heading)"
check_match "the profile folder a file: the log says so" "local storage: .*cannot be made" "$(cat "$log")"
rm -f "$profile"
ln -s "$profile.unplugged" "$profile"
check "the profile a link to nowhere: the course runs" '"runs"' "$(probe --expect /index.html --js "$runs")"
check "the profile a link to nowhere: the parent is told" "$english_heading" "$(notice_heading)"
check_match "the profile a link to nowhere: the log says so" "local storage: .*is a link to .*unplugged\", which does not exist" \
  "$(cat "$log")"
rm -f "$profile"
touch "$profile"
# The notice's language is the page's, whatever the desktop's variables say:
# the page follows the locale in force, which needs the locale installed.
locales="$(mktemp -d)"
if localedef -i th_TH -f UTF-8 "$locales/th_TH.UTF-8" 2>/dev/null && localedef -i en_US -f UTF-8 "$locales/en_US.UTF-8" 2>/dev/null; then
  thai_locale=yes
else
  thai_locale=""
  echo "# no Thai locale can be made here: the Thai desktop's cases are skipped"
fi
page_language='return document.documentElement.lang;'
while IFS='|' read -r desktop page; do
  [ "$page" = th ] && [ -z "$thai_locale" ] && continue
  heading="$english_heading"
  [ "$page" = th ] && heading="$thai_heading"
  language=$(unset LANGUAGE LC_ALL LC_MESSAGES LC_CTYPE; export LOCPATH="$locales" $desktop
    probe --expect /index.html --js "$page_language")
  check "$desktop: the page is in its language" "\"$page\"" "$language"
  check "$desktop: so is the notice" "$heading" "$(notice_heading)"
done <<'CASES'
LANG=th_TH.UTF-8|th
LANGUAGE=th LANG=en_US.UTF-8|en
LANG=en_US.UTF-8 LC_MESSAGES=th_TH.UTF-8|en
LANG=en_US.UTF-8 LC_CTYPE=th_TH.UTF-8|th
LANG=C LANGUAGE=th|en
CASES
rm -rf "$locales"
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
