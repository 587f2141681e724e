#!/usr/bin/env bash
# A hostile script in one of the program's pages (tests/host/hostile-page.js):
# a sandboxed frame with the invoke key is judged by its own origin, menus
# nested too deep are refused with a clear error and shared submenus are
# walked once, and calls that cannot be read are answered with an error.
# usage (inside tests/host/virtual-desktop): hostile-page.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"

result=$("$bin/veltanor-host-probe" --expect /development/index.html --js "$(cat "$here/hostile-page.js")" |
  sed -n 's/^probe-result: //p')
check "the program ends with status 0" 0 "${PIPESTATUS[0]}"
result=${result:-{\}}
name='{"value":"Vel Tanor'"'"'s Zuzadad Zevaziv"}'
check "the page's script takes the key" true "$(json_field "$result" keyTaken)"
check "a sandboxed frame with the key is refused" '{"error":"Command plugin:app|name not allowed by ACL"}' \
  "$(json_field "$result" sandboxed)"
check "submenus nest 64 levels deep" 64 "$(json_field "$result" levels)"
check "a 65th level is refused" "menus nest at most 64 levels deep" "$(json_field "$result" refused)"
check "get in the deepest chain answers" '{"value":null}' "$(json_field "$result" chainGet)"
check "get in 30 shared levels answers" '{"value":null}' "$(json_field "$result" sharedGet)"
check "a menu of 2^30 shown items is refused" '{"error":"a shown menu holds at most 10000 items"}' \
  "$(json_field "$result" sharedShown)"
check "a lone surrogate in an argument is answered" \
  '{"error":"the command or its arguments hold a lone UTF-16 surrogate"}' "$(json_field "$result" surrogateArgument)"
check "a lone surrogate in the command is answered" \
  '{"error":"the command or its arguments hold a lone UTF-16 surrogate"}' "$(json_field "$result" surrogateCommand)"
check "a function-valued argument is answered" \
  '{"error":"the arguments hold a function, which has no JSON form"}' "$(json_field "$result" functionArgument)"
check_match "a call whose JSON holds a lone surrogate is answered" '^the call could not be read: ' \
  "$(json_field "$result" rawSurrogate)"
check "the host still answers" "$name" "$(json_field "$result" stillAnswers)"
finish
