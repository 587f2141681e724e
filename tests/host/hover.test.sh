#!/usr/bin/env bash
# The modules' own buttons under the real pointer in the real web view: the
# page-wide frame (3 px solid blue) shows on Module 3's typewriter keys and
# Module 2's letter tiles while the pointer rests on one and while it presses.
# usage (inside tests/host/virtual-desktop): hover.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
frame="3px solid rgb(0, 0, 255)"

# Taps Start, then gives the button's centre in the window.
place='await new Promise((resolve) => setTimeout(resolve, 1000));
  document.getElementById("start-button").click();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const box = document.querySelector(SELECTOR).getBoundingClientRect();
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };'
# Waits until the button is in the given state (":hover", ":active"), then reads its frame.
frame_when='const button = document.querySelector(SELECTOR);
  for (let i = 0; i < 150 && !button.matches(STATE); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  const style = getComputedStyle(button);
  return { reached: button.matches(STATE), frame: `${style.borderTopWidth} ${style.borderTopStyle} ${style.borderTopColor}` };'

key="'.typing-key[data-char=\"q\"]'"
tile="'#choice-area .choice'"
steps=(--expect /development/index.html --js 'return {};')
for page in module3:"$key" module2:"$tile"; do
  name="${page%%:*}" selector="${page#*:}"
  step_frame="${frame_when//SELECTOR/$selector}"
  steps+=(--load "veltanor://veltanor.localhost/development/$name.html" --expect "/development/$name.html"
    --js "${place//SELECTOR/$selector}"
    --expect "/development/$name.html" --js "${step_frame//STATE/\":hover\"}"
    --expect "/development/$name.html" --js "${step_frame//STATE/\":active\"}")
done

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$bin/veltanor-host-probe" "${steps[@]}" >"$output" &
probe_pid=$!
result() { probe_line "$output" "$probe_pid" probe-result "$1"; }

result 1 >/dev/null
window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
check_match "the window is found" '^[0-9]+$' "$window"
n=2
for what in "a typewriter key" "a letter tile"; do
  at=$(result $n)
  xdotool mousemove --window "${window:-0}" "$(json_field "$at" x)" "$(json_field "$at" y)"
  hovered=$(result $((n + 1)))
  check "the pointer rests on $what" true "$(json_field "$hovered" reached)"
  check "$what shows the frame under the pointer" "$frame" "$(json_field "$hovered" frame)"
  xdotool mousedown 1
  pressed=$(result $((n + 2)))
  xdotool mouseup 1
  check "$what is pressed" true "$(json_field "$pressed" reached)"
  check "$what shows the frame while pressed" "$frame" "$(json_field "$pressed" frame)"
  n=$((n + 3))
done
wait "$probe_pid"
check "the probe ends with status 0" 0 $?
finish
