# Shared by the tests of the learner's stored records in the real host: a
# fresh profile, records written by the page with the window closing right
# after the last of them, and what the next start reads back.
# Needs $bin (the build's bin folder) and checks.sh.
profile="$XDG_DATA_HOME/com.veltanor.zoviruvivizedi"
# Each case runs this often (set 20 for a long look).
trials="${VELTANOR_STORAGE_TRIALS:-3}"
log="$(mktemp)"
dialogs="$(mktemp)"
trap 'rm -f "$log" "$dialogs"' EXIT

# probe STEP-ARGUMENTS...: one start of the program; prints the step results,
# keeps its dialogs in $dialogs and its log in $log; its exit status is the
# program's.
probe() {
  local output status
  output=$("$bin/veltanor-host-probe" "$@" 2>"$log")
  status=$?
  sed -n 's/^probe-dialog: //p' <<<"$output" >"$dialogs"
  sed -n 's/^probe-result: //p' <<<"$output"
  return "$status"
}

# stored RESULT STATUS: a writing session's step result and exit status as
# expected ("stored", 0), or a failed check saying what happened instead, so
# that a session that failed is not taken for a record the program lost.
stored() {
  [ "$1" = '"stored"' ] && [ "$2" -eq 0 ] && return 0
  echo "not ok - a writing session: its step gave [$1] and the program ended with status $2; its log:"
  sed 's/^/  /' "$log"
  failures=$((failures + 1))
}

# write KEY VALUE: one record; the window closes as soon as it is stored.
write() {
  local result
  result=$(probe --expect /index.html --js "localStorage.setItem('veltanor.kept-test.$1', '$2'); return 'stored';")
  stored "$result" $? >&2
}

# records: every test record the page reads, as "key=value,…".
records() {
  probe --expect /index.html --js 'return Object.keys(localStorage)
    .filter((key) => key.startsWith("veltanor.kept-test."))
    .sort()
    .map((key) => key.slice("veltanor.kept-test.".length) + "=" + localStorage.getItem(key))
    .join(",");'
}

live_database() { echo "$profile/localstorage/veltanor_veltanor.localhost_0.localstorage"; }
kept_database() { echo "$profile/localstorage-kept/veltanor_veltanor.localhost_0.localstorage"; }

# sqlite_check FILE: SQLite's own verdict on a database file.
sqlite_check() {
  python3 -c 'import sqlite3, sys
try:
    print(sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True).execute("PRAGMA integrity_check").fetchone()[0])
except sqlite3.Error as error:
    print(error)' "$1"
}

# notice_heading: the heading of the dialog that tells the parent, if one came.
notice_heading() {
  node -e 'const lines = require("fs").readFileSync(process.argv[1], "utf8").split("\n").filter(Boolean);
    const notice = lines.map((line) => JSON.parse(line)).find((dialog) => !dialog.modal);
    console.log(notice ? notice.texts[0].text : "(none)");' "$dialogs"
}

english_heading="Your child's progress cannot be saved right now"
thai_heading="ตอนนี้บันทึกความก้าวหน้าของลูกไม่ได้"
