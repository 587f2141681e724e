# Shared by the host's test scripts: a check that names what it expected,
# and the count of failures that decides the script's exit status.
failures=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok - $1"
  else
    echo "not ok - $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

check_match() {  # check_match NAME PATTERN ACTUAL  (extended regular expression)
  if [[ "$3" =~ $2 ]]; then
    echo "ok - $1"
  else
    echo "not ok - $1: expected to match [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

json_field() {  # json_field JSON FIELD: one top-level field of a flat JSON object
  node -e 'const v = JSON.parse(process.argv[1])[process.argv[2]]; console.log(typeof v === "object" ? JSON.stringify(v) : String(v))' "$1" "$2"
}
