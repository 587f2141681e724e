#!/usr/bin/env bash
# Thai in the real program, on a machine without a Thai font of its own: the
# landing gate's Thai text takes the site's Thai face in the web view, and a
# confirmation that a Thai child's menu asks is the program's own dialog,
# titled with the product's name and modal to its window, the whole Thai
# question drawn with the same face, Cancel keeping what the reset would
# remove and OK removing it, each clicked as a user clicks; prompt() and
# alert() the same way.
# usage (inside tests/host/virtual-desktop): dialogs.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
question='ต้องการรีเซ็ตโมดูลนี้หรือไม่?'

choose_thai='localStorage.setItem("vel-tanor-language-manual", "th"); return true;'
# The Thai face is fetched only for text in its range: loaded means it drew.
thai_face='await document.fonts.ready;
  return [...document.fonts].filter((face) => face.family.replace(/"/g, "") === "Noto Sans Thai Looped")
    .map((face) => `${face.weight}:${face.status}`).join(" ");'
# Module 3's flags, then the menu's "reset this module"; the page waits in
# confirm() until the dialog is answered.
ask='localStorage.setItem("veltanor.module3.section1.completed", "1");
  localStorage.setItem("veltanor.module3.completed", "1");
  document.querySelector(".course-menu-button").click();
  document.querySelector(".course-menu-panel [data-course-text=\"reset\"]").click();
  return { lang: document.documentElement.lang, page: location.pathname + location.search,
    flags: [localStorage.getItem("veltanor.module3.section1.completed"), localStorage.getItem("veltanor.module3.completed")] };'

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$bin/veltanor-host-probe" --expect /development/index.html --js "$choose_thai" \
  --load veltanor://veltanor.localhost/development/index.html --expect /development/index.html --js "$thai_face" \
  --load veltanor://veltanor.localhost/development/module3.html --expect /development/module3.html --js "$ask" \
  --expect /development/module3.html --js "$ask" \
  --expect-reload /development/module3.html?devSection=1 --js 'return location.pathname + location.search;' \
  --expect /development/module3.html?devSection=1 --js "return prompt(\"$question\", \"cat\");" \
  --expect /development/module3.html?devSection=1 --js "alert(\"$question\"); return \"read\";" \
  >"$output" &
probe_pid=$!

line_of() { probe_line "$output" "$probe_pid" "$1" "$2"; }  # line_of PREFIX N: the probe's Nth line with PREFIX

# Facts of a dialog's description, one a line.
facts() {
  node -e '
    const d = JSON.parse(process.argv[1]);
    const texts = d.texts || [];
    console.log(d.title, "|", d.parent, "|", d.modal);
    console.log(texts.map((t) => t.text).join(" / "));
    console.log(texts.map((t) => `${t.thaiFamilies.join("+")} unknown=${t.unknownGlyphs} cut=${t.cut}`).join(" / "));
    console.log((d.buttons || []).map((b) => b.label).join(" "));' "$1"
}
# click_button DESCRIPTION LABEL: clicks the button of the dialog on screen.
click_button() {
  local dialog="" at
  for candidate in $(xdotool search --onlyvisible --name "^$title\$"); do
    xprop -id "$candidate" WM_TRANSIENT_FOR | grep -q 'window id' && dialog=$candidate
  done
  check_match "the dialog is a window of its own on screen" '^[0-9]+$' "$dialog"
  local owner main
  owner=$(xprop -id "${dialog:-0}" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  main=$(xdotool search --onlyvisible --name "^$title\$" | while read -r w; do [ "$w" != "$dialog" ] && echo "$w"; done | head -n 1)
  check "the dialog belongs to the program's window" "$(printf '0x%x' "${main:-0}")" "$owner"
  at=$(node -e 'const b = JSON.parse(process.argv[1]).buttons.find((b) => b.label === process.argv[2]); console.log(b ? `${b.x} ${b.y}` : "0 0")' "$1" "$2")
  # shellcheck disable=SC2086
  xdotool mousemove --window "${dialog:-0}" $at sleep 0.2 click 1
}

# The dialogs in the order the page asks them: what asks, the buttons shown,
# the one clicked.
dialogs=("confirm|_Cancel _OK|_Cancel" "confirm|_Cancel _OK|_OK" "prompt|_Cancel _OK|_OK" "alert|_OK|_OK")
for i in "${!dialogs[@]}"; do
  IFS='|' read -r kind buttons answer <<<"${dialogs[$i]}"
  what="$kind, $answer"
  dialog=$(line_of probe-dialog $((i + 1)))
  if [ "$dialog" = "{}" ]; then
    check "$what: the program opens a dialog of its own" opened "none"
    kill "$probe_pid" 2>/dev/null
    break
  fi
  mapfile -t seen < <(facts "$dialog")
  check "$what: title, owner window, modal" "$title | $title | true" "${seen[0]:-}"
  check "$what: the whole question" "$question" "${seen[1]:-}"
  check "$what: Thai letters from the program's Thai face, none missing, nothing cut" \
    "Noto Sans Thai Looped unknown=0 cut=false" "${seen[2]:-}"
  check "$what: the buttons" "$buttons" "${seen[3]:-}"
  click_button "$dialog" "$answer"
done

check_match "the gate's Thai text: the regular Thai face loaded" '"(.* )?400:loaded( .*)?"' "$(line_of probe-result 2)"
cancelled=$(line_of probe-result 3)
check "the page is in Thai" th "$(json_field "$cancelled" lang)"
check "Cancel: the flags stay" '["1","1"]' "$(json_field "$cancelled" flags)"
check "Cancel: the page stays" /development/module3.html "$(json_field "$cancelled" page)"
check "OK: the flags are removed" '[null,null]' "$(json_field "$(line_of probe-result 4)" flags)"
check "OK: module 3 starts again at its first section" '"/development/module3.html?devSection=1"' \
  "$(line_of probe-result 5)"
wait "$probe_pid"
check "prompt, OK: the text in the field, as the page gave it" '"cat"' "$(line_of probe-result 6)"
check "alert, OK: the page goes on" '"read"' "$(line_of probe-result 7)"
check "the probe ends with status 0" 0 $?
finish
