#!/usr/bin/env bash
# The real program on a virtual desktop: its window (title, content size,
# position, icon), a page drawn in it, extra arguments ignored, the malloc
# arenas of WebKit's web process capped, and exit status 0 once the window
# is closed as a window manager closes it.
# usage (inside tests/host/virtual-desktop): window.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"

"$bin/veltanor" --unknown-option extra words -- &
pid=$!
window=$("$bin/veltanor-x11-probe" wait "$title" 20)
check "a window titled \"$title\" appears" 0 $?

# No window manager runs, so there is no frame: the content is the whole
# window, centred in the 1280 x 1024 screen.
check "content 396 x 704, centred" "442 160 396 704" "$("$bin/veltanor-x11-probe" geometry "$window")"
check "the window icon is the default window icon" match "$("$bin/veltanor-x11-probe" icon "$window")"

# The page is drawn once it has loaded: wait for more than a blank screen.
colours=$(drawn_colours "$bin/veltanor-x11-probe" "$window" "$pid")
check_match "the window shows a page (distinct colours: $colours)" '^(1[7-9]|[2-9][0-9]|[0-9]{3,})$' "$colours"

# Each thread of the web process would otherwise get an arena of its own
# that keeps what it freed.
web_process=$(pgrep -P "$pid" -f WebKitWebProcess | head -1)
check "the web process shares two malloc arenas" "MALLOC_ARENA_MAX=2" \
  "$(tr '\0' '\n' <"/proc/$web_process/environ" | grep '^MALLOC_ARENA_MAX=')"

"$bin/veltanor-x11-probe" close "$window"
wait "$pid"
check "exit status after WM_DELETE_WINDOW" 0 $?
finish
