#!/usr/bin/env bash
# The Debian package as a user meets it, on this machine (as root): a
# distribution's checks (lintian --pedantic, no error and no warning; the
# installed desktop entry and AppStream metainfo by their validators) accept
# it; dpkg installs it and apt finds nothing missing; every library the program and
# WebKit's helper processes link, and the GStreamer plugins WebKit loads for
# the recordings, belong to packages its declared dependencies bring; the
# installed program starts on a virtual desktop from its desktop entry,
# draws its page and ends with status 0 when its window is closed; purging
# leaves none of its files behind.
# usage: deb.test.sh PACKAGE.deb X11-PROBE
set -uo pipefail
deb=$(realpath "$1")
probe=$(realpath "$2")
here="$(dirname "$0")"
. "$here/../host/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
package=$(dpkg-deb -f "$deb" Package)
check "the package is named veltanor" veltanor "$package"
if dpkg -s "$package" >/dev/null 2>&1; then
  echo "deb.test.sh: $package is installed already; remove it first" >&2
  exit 1
fi

# Informational and pedantic notes are listed; an error or a warning fails,
# and so does a note that the program lacks a hardening of Debian's builds.
lintian_notes=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1)
lintian_status=$?
lintian_notes=$(grep -v "^running with root privileges" <<<"$lintian_notes")
check "lintian --pedantic finds no error and no warning" 0 "$lintian_status"
check "lintian finds the program hardened as Debian builds are" "" "$(grep -o 'hardening-[a-z-]*' <<<"$lintian_notes")"
[ -z "$lintian_notes" ] || sed 's/^/# lintian: /' <<<"$lintian_notes"

export DEBIAN_FRONTEND=noninteractive
# A run that stops early leaves the machine as it found it.
trap 'dpkg-query -W "$package" >/dev/null 2>&1 && dpkg --purge "$package" >/dev/null' EXIT
dpkg -i "$deb" >/dev/null
check "dpkg -i installs it" 0 $?
apt-get -f install -y >/dev/null
check "apt-get -f install finds nothing broken" 0 $?
files=$(dpkg -L "$package" | while read -r path; do [ -f "$path" ] && echo "$path"; done)

# Everything the declared dependencies pull in, recursively.
depends=$(dpkg-deb -f "$deb" Depends)
echo "# Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $names 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u)
helpers=$(dpkg -L libwebkit2gtk-4.1-0 | grep -E '/WebKit(Web|Network)Process$')
plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gstreamer-1.0
needed=$({
  for program in /usr/bin/veltanor $helpers; do ldd "$program" | awk '/=> \// { print $3 }'; done
  for plugin in mpg123 pulseaudio autodetect playback audioconvert; do echo "$plugins/libgst$plugin.so"; done
} | sort -u)
# dpkg knows a file by the path its package ships: /lib/... or /usr/lib/...
forms() { local real; real=$(realpath "$1"); printf '%s\n' "$1" "$real" "${real#/usr}" "${1#/usr}" | sort -u; }
declare -A owners
while IFS= read -r line; do
  owners[/${line#*: /}]=${line%%: /*}
done < <(dpkg -S $(for file in $needed; do forms "$file"; done) 2>/dev/null | grep ': /')
uncovered=""
for file in $needed; do
  covered=no
  for form in $(forms "$file"); do
    for owner in $(tr ',' ' ' <<<"${owners[$form]:-}"); do
      grep -qx "${owner%%:*}" <<<"$closure" && covered=yes
    done
  done
  [ "$covered" == yes ] || uncovered+=" $file"
done
check "the declared dependencies bring every library and plugin the program needs" "" "$uncovered"

entry=/usr/share/applications/com.veltanor.zoviruvivizedi.desktop
check "the installed desktop entry is valid" "" "$(desktop-file-validate "$entry" 2>&1)"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/com.veltanor.zoviruvivizedi.metainfo.xml >/dev/null 2>&1
check "the installed AppStream metainfo is valid, pedantically" 0 $?
command=$(sed -n 's/^Exec=//p' "$entry")
check "the desktop entry starts the installed program" /usr/bin/veltanor "$(command -v "$command")"
"$here/../host/virtual-desktop" -- bash -c '
  . "$1/../host/checks.sh"
  "$2" &
  pid=$!
  window=$("$3" wait "$4" 20)
  check "the installed program opens its window" 0 $?
  colours=$(drawn_colours "$3" "$window" "$pid")
  check_match "it draws its page (distinct colours: $colours)" "^(1[7-9]|[2-9][0-9]|[0-9]{3,})$" "$colours"
  "$3" close "$window"
  wait "$pid"
  check "it ends with status 0 once its window is closed" 0 $?
  finish' -- "$here" "$command" "$probe" "$title"
check "the installed program runs on a virtual desktop" 0 $?

dpkg --purge "$package" >/dev/null
check "dpkg --purge removes it" 0 $?
check "the package is gone" "" "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v not-installed)"
left=$(for path in $files; do [ -e "$path" ] && echo "$path"; done)
check "none of its files is left" "" "$left"
finish
