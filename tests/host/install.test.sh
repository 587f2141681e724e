#!/usr/bin/env bash
# cmake --install puts the program, its .desktop entry, its AppStream metainfo
# and the hicolor icons where a Linux desktop and its software centre find
# them, each passing its format's validator, and the media licences beside
# its documentation.
# usage: install.test.sh BUILD-FOLDER
set -uo pipefail
. "$(dirname "$0")/checks.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$1" --prefix /usr >/dev/null
check "cmake --install succeeds" 0 $?
check "the program" yes "$([ -x "$root/usr/bin/veltanor" ] && echo yes)"
entry="$root/usr/share/applications/com.veltanor.zoviruvivizedi.desktop"
check "the desktop entry starts the program" "Exec=veltanor" "$(grep '^Exec=' "$entry")"
check "the desktop entry names the icon" "Icon=com.veltanor.zoviruvivizedi" "$(grep '^Icon=' "$entry")"
check "the desktop entry is valid" "" "$(desktop-file-validate "$entry" 2>&1)"
check "the desktop entry's name in Thai" "Name[th]=เวลทานอร์ ซูซาดัด เซวาซิฟ" "$(grep '^Name\[th\]=' "$entry")"
check_match "the desktop entry's comment in Thai" '^Comment\[th\]=.*ภาษาอังกฤษ' "$(grep '^Comment\[th\]=' "$entry")"
metainfo="$root/usr/share/metainfo/com.veltanor.zoviruvivizedi.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1
check "the AppStream metainfo is valid" 0 $?
check "the metainfo launches the desktop entry" "com.veltanor.zoviruvivizedi.desktop" \
  "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
docs="$root/usr/share/doc/veltanor"
check "the media licences and attributions" yes "$(grep -q 'CC-BY 4.0' "$docs/LICENSES.md" 2>/dev/null && echo yes)"
for licence in Andika-OFL.txt Fredoka-OFL.txt NotoSansThaiLooped-OFL.txt; do
  check "the licence $licence" yes "$(cmp -s "$docs/licences/$licence" "$(dirname "$0")/../../media/licences/$licence" && echo yes)"
done
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/com.veltanor.zoviruvivizedi.png"
  # The PNG signature, then IHDR's width and height (big-endian, 32 bits).
  read -r -a header <<<"$(od -An -tu1 -N24 "$icon" 2>/dev/null | tr -s ' \n' ' ')"
  dimensions="${header[1]:-}${header[2]:-}${header[3]:-} $(( (${header[18]:-0} << 8) + ${header[19]:-0} ))x$(( (${header[22]:-0} << 8) + ${header[23]:-0} ))"
  check "the ${size} pixel icon" "807871 ${size}x${size}" "$dimensions"
done
check "the scalable icon" yes "$([ -s "$root/usr/share/icons/hicolor/scalable/apps/com.veltanor.zoviruvivizedi.svg" ] && echo yes)"
finish
