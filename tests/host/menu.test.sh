#!/usr/bin/env bash
# Menus from a page of the real program: the menu group's answers and
# refusals, a menu bar above the web view that follows the menu's changes,
# and the user's picks (a click on the bar, a shortcut, a click in a pop-up)
# reaching the page as "veltanor://menu" events.
# usage (inside tests/host/virtual-desktop): menu.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"

# Waits in the page until the user's picks have reached it. Every wait of
# this test is for an event (the test's time limit bounds them all), so a
# busy machine only makes it slower.
heard='const until = async (count) => {
    while (window.__menuHeard.length < count) await new Promise((resolve) => setTimeout(resolve, 100));
    return [...window.__menuHeard];
  };'
# The bar's pick has arrived, so its menu has let the pointer and keyboard go.
bar_picked_step="$heard"'
  return { heard: await until(1) };'
second_step="$heard"'
  const heard = await until(2);
  const invoke = window.__VELTANOR_INTERNALS__.invoke;
  const checked = await invoke("plugin:menu|is_checked", { rid: window.__menuSound });
  const popup = await invoke("plugin:menu|new", { kind: "Submenu", options: { text: "Pop", items: [window.__menuPicture] } });
  const shown = await invoke("plugin:menu|popup", { rid: popup.rid, at: { x: 100, y: 200 } }).catch(String);
  return { heard, checked, shown };'
# A predefined item acts on the page: Cut takes the selected text. Its
# pop-up opens at the pointer, where the last pick left it.
third_step="$heard"'
  const heard = await until(3);
  const invoke = window.__VELTANOR_INTERNALS__.invoke;
  const field = document.createElement("input");
  field.value = "cat";
  document.body.prepend(field);
  field.focus();
  field.select();
  window.__menuField = field;
  const cut = await invoke("plugin:menu|new", { kind: "Predefined", options: { item: "Cut" } });
  const popup = await invoke("plugin:menu|new", { kind: "Submenu", options: { text: "Edit", items: [cut.rid] } });
  await invoke("plugin:menu|popup", { rid: popup.rid });
  return { heard };'
# The default menu as every window's menu bar.
fourth_step='const invoke = window.__VELTANOR_INTERNALS__.invoke;
  while (window.__menuField.value !== "") await new Promise((resolve) => setTimeout(resolve, 100));
  const defaults = await invoke("plugin:menu|create_default");
  const shown = await invoke("plugin:menu|set_as_app_menu", { rid: defaults.rid });
  const top = (await invoke("plugin:webview|webview_position")).y;
  return { field: JSON.stringify(window.__menuField.value), shown, top };'

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$bin/veltanor-host-probe" --expect /development/index.html --js "$(cat "$here/menu-build.js")" \
  --expect /development/index.html --js "$bar_picked_step" --expect /development/index.html --js "$second_step" --expect /development/index.html --js "$third_step" \
  --expect /development/index.html --js "$fourth_step" >"$output" &
probe_pid=$!
result() { probe_line "$output" "$probe_pid" probe-result "$1"; }  # result N: the probe's Nth result

built=$(result 1)
window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
check_match "the window is found" '^[0-9]+$' "$window"
# The first entry of the bar, then the Check's shortcut. A quick click on a
# menu bar only opens it; a held one picks: the X server itself times the
# hold, so a busy machine cannot shorten it.
"$bin/veltanor-x11-probe" press "${window:-0}" 15 10 700
bar_pick=$(result 2)
xdotool windowfocus --sync "${window:-0}" key ctrl+shift+h
picks=$(result 3)
# A pop-up's only item, once the pop-up is on screen at the given point.
popup_window() {
  for candidate in $(xdotool search --onlyvisible --class Veltanor); do
    xprop -id "$candidate" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU && echo "$candidate" && return
  done
}
pick_in_popup() {  # pick_in_popup X Y (the window's at 442 160)
  local popup=""
  while kill -0 "$probe_pid" 2>/dev/null; do
    popup=$(popup_window)
    [ -n "$popup" ] && break
    sleep 0.1
  done
  check "a pop-up opens at $1 $2" "$1 $2" \
    "$(xwininfo -id "${popup:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ' | sed 's/ $//')"
  "$bin/veltanor-x11-probe" press "${popup:-0}" 30 16 300
}
pick_in_popup 542 360
popped=$(result 4)
pick_in_popup 572 376
acted=$(result 5)
wait "$probe_pid"
check "the probe ends with status 0" 0 $?

# Values at paths of the results, one a line.
values() {
  node -e '
    const results = JSON.parse(process.argv[1]);
    for (const path of process.argv.slice(2)) {
      let v = results;
      for (const key of path.split(".")) v = v == null ? v : v[key];
      console.log(typeof v === "object" ? JSON.stringify(v) : String(v));
    }' "$@"
}
# check_all JSON <<< "PATH => EXPECTED" lines
check_all() {
  local json="$1" paths=() expected=() line
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    paths+=("${line%% => *}")
    expected+=("${line#* => }")
  done
  mapfile -t actual < <(values "$json" "${paths[@]}")
  for i in "${!paths[@]}"; do check "${paths[$i]}" "${expected[$i]}" "${actual[$i]:-}"; done
}

form_error() { echo "the accelerator \"$1\" is not modifiers and a key joined by \"+\" (for example CmdOrCtrl+Q)"; }
check_all "$built" <<EOF
steps.append => {"value":null}
steps.insert => {"value":null}
steps.prepend => {"value":null}
steps.removeAt => {"value":true}
steps.nested => {"value":true}
steps.missing => {"value":null}
steps.setText => {"value":null}
steps.text => {"value":"Hello there"}
steps.copyText => {"value":"Copy"}
steps.setEnabled => {"value":null}
steps.enabled => {"value":false}
steps.checked => {"value":false}
steps.setIcon => {"value":null}
accelerators.CmdOrCtrl+Q => ok
accelerators.Ctrl+Shift+C => ok
accelerators.alt+F4 => ok
accelerators.F5 => ok
accelerators.Super+PageUp => ok
accelerators.Ctrl+- => ok
accelerators.null => ok
accelerators. => $(form_error "")
accelerators.Ctrl+ => $(form_error "Ctrl+")
accelerators.Ctrl++ => $(form_error "Ctrl++")
accelerators.Hyper+Q => the accelerator "Hyper+Q" has an unknown modifier "Hyper"
accelerators.Ctrl+F25 => the accelerator "Ctrl+F25" has an unknown key "F25"
accelerators.Ctrl+Shift => the accelerator "Ctrl+Shift" has an unknown key "Shift"
refusals.badKind => {"error":"the argument kind must be one of Menu, Submenu, MenuItem, Check, Icon, Predefined"}
refusals.noPredefined => {"error":"the option item must name a predefined item: Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, CloseWindow, Quit, About"}
refusals.badAccelerator => {"error":"the accelerator \"Ctrl+Nope\" has an unknown key \"Nope\""}
refusals.badOption => {"error":"the option enabled must be true or false"}
refusals.intoItem => {"error":"the MenuItem has no items"}
refusals.menuAsItem => {"error":"a Menu cannot be an item; use a Submenu"}
refusals.intoItself => {"error":"a menu cannot contain itself"}
refusals.cycle => {"error":"a menu cannot contain itself"}
refusals.pastEnd => {"error":"position 9 is past the end of the menu (3 at the most)"}
refusals.removeAbsent => {"error":"the item is not in this menu"}
refusals.menuText => {"error":"the Menu has no text"}
refusals.separatorText => {"error":"the separator has no text"}
refusals.itemChecked => {"error":"the MenuItem has no checked state"}
refusals.itemIcon => {"error":"the MenuItem has no icon"}
refusals.submenuBar => {"error":"only a Menu can be a menu bar; this is a Submenu"}
refusals.itemBar => {"error":"only a Menu can be a menu bar; this is a MenuItem"}
refusals.unknownRid => {"error":"resource id not found"}
refusals.textRid => {"error":"the argument rid must be a resource number"}
refusals.macOnly => {"error":"Command set_as_windows_menu_for_nsapp not found"}
defaultMenu.submenus => ["$title","Edit","Window"]
defaultMenu.about => About $title
defaultMenu.quit => Quit
defaultMenu.editSize => 8
closed => {"value":null}
closedAgain => {"error":"resource id not found"}
listedAfterClose => stale:same,hello:renumbered,options:same
shown => {"value":null}
topBefore => 0
EOF
mapfile -t found < <(values "$built" steps.optionsItems steps.generatedId refusals.imageRid topAfter)
check_match "items in their order, with kinds" '^menu-[0-9]+:MenuItem,sound:Check,picture:Icon,copy:Predefined,sep:Predefined$' \
  "${found[0]:-}"
check_match "an id is made up when none is given" '^menu-[0-9]+$' "${found[1]:-}"
check_match "an image's number is no menu item" '^\{"error":"resource [0-9]+ is an image, not a menu or menu item"\}$' \
  "${found[2]:-}"
check_match "the menu bar pushes the web view down" '^[1-9][0-9]*$' "${found[3]:-}"

# Stale was removed after the bar was shown, so its first entry is Hello;
# the shortcut was given after that and toggles the Check.
check "a held press on the bar picks its first entry" '["hello"]' "$(values "$bar_pick" heard)"
check_all "$picks" <<EOF
heard => ["hello","sound"]
checked => true
shown => null
EOF
check "a pick in the pop-up" '["hello","sound","picture"]' "$(values "$popped" heard)"
check_all "$acted" <<EOF
field => ""
shown => null
EOF
check_match "the default menu is the menu bar" '^[1-9][0-9]*$' "$(values "$acted" top)"
finish
