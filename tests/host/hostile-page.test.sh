#!/usr/bin/env bash
# A hostile script in one of the program's pages (tests/host/hostile-page.js):
# a sandboxed frame with the invoke key is judged by its own origin, menus
# nested too deep are refused with a clear error and shared submenus are
# walked once, and calls that cannot be read are answered with an error.
# Then it asks for images from paths that name no image
# (tests/host/bridge-image-paths.js).
# usage (inside tests/host/virtual-desktop): hostile-page.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
files=$(mktemp -d)
trap '[ -n "${writer:-}" ] && pkill -P "$writer"; kill ${writer:-} 2>/dev/null; rm -rf "$files"' EXIT

# Paths of every kind but a picture's: a pipe no one writes to, a device
# that never ends, a folder, a picture followed by 1 GiB (sparse) of nothing,
# a text, a missing file; and a picture and a link to it.
mkfifo "$files/pipe"
mkdir "$files/folder"
png "$files/picture.png" 3 2 >/dev/null
cp "$files/picture.png" "$files/huge.png"
truncate -s 1G "$files/huge.png"
echo "no picture" >"$files/notes.txt"
ln -s picture.png "$files/link.png"
image_paths="const paths = { refused: { pipe: \"$files/pipe\", device: \"/dev/zero\", folder: \"$files/folder\",
    huge: \"$files/huge.png\", text: \"$files/notes.txt\", missing: \"$files/missing.png\" },
  image: \"$files/picture.png\", link: \"$files/link.png\" };
$(cat "$here/bridge-image-paths.js")"
# Should the program open the pipe and wait for a writer, it gets writers
# after a while, so that the run ends with its checks rather than never.
(sleep 30; while :; do : >"$files/pipe"; done) >/dev/null 2>&1 &
writer=$!

output=$("$bin/veltanor-host-probe" --expect /development/index.html --js "$(cat "$here/hostile-page.js")" \
  --expect /development/index.html --js "$image_paths" | sed -n 's/^probe-result: //p')
check "the program ends with status 0" 0 "${PIPESTATUS[0]}"
mapfile -t results <<<"$output"
result=${results[0]:-{\}}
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

images=${results[1]:-{\}}
refused=$(json_field "$images" refused)
for kind in "pipe:a pipe" "device:a device" "folder:a folder" "huge:a picture of 1 GiB" "text:a text" \
  "missing:a missing file"; do
  outcome=$(json_field "${refused:-{\}}" "${kind%%:*}")
  check "an image from ${kind#*:}: the one error for a path that gives no image" \
    '{"error":"the path does not name a readable image file (a regular file of at most 65 MiB)"}' \
    "$(json_field "${outcome:-{\}}" read)"
  check "an image from ${kind#*:}: the window answers meanwhile" "$name" "$(json_field "${outcome:-{\}}" meanwhile)"
done
check "an image from a picture's path" '{"value":"3 x 2"}' "$(json_field "$images" image)"
check "an image through a link to a picture" '{"value":"3 x 2"}' "$(json_field "$images" link)"
finish
