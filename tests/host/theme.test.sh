#!/usr/bin/env bash
# The window follows the desktop's colour scheme while the program runs: a
# change of org.gnome.desktop.interface color-scheme (and of high contrast)
# switches the window's dark variant, which the window frame reads from
# _GTK_THEME_VARIANT.
# usage (inside tests/host/virtual-desktop): theme.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
# Settings in a private key file that both sides watch.
export GSETTINGS_BACKEND=keyfile

variant() {  # waits up to 5 s for the variant to become $1, prints what it is
  local value=""
  for _ in $(seq 50); do
    value=$(xprop -id "$window" _GTK_THEME_VARIANT 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p')
    [ "$value" == "$1" ] && break
    sleep 0.1
  done
  echo "${value:-none}"
}

gsettings set org.gnome.desktop.interface color-scheme prefer-dark
"$bin/veltanor" &
pid=$!
window=$("$bin/veltanor-x11-probe" wait "$title" 20)
if [ -z "$window" ]; then
  echo "not ok - the window appeared"
  kill "$pid"
  exit 1
fi
check "dark at start when the desktop prefers dark" dark "$(variant dark)"
gsettings set org.gnome.desktop.interface color-scheme prefer-light
check "light once the desktop switches to light" none "$(variant none)"
gsettings set org.gnome.desktop.interface color-scheme prefer-dark
check "dark again once the desktop switches back" dark "$(variant dark)"
gsettings set org.gnome.desktop.a11y.interface high-contrast true
check "light under high contrast" none "$(variant none)"
"$bin/veltanor-x11-probe" close "$window"
wait "$pid"
check "exit status" 0 $?
finish
