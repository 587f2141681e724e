#!/usr/bin/env bash
# A packager's configure names the media's missing inputs and the one command
# that brings each kind, before anything is built: without node_modules the
# npm packages and `npm ci`; without the Debian packages (dpkg-query finds
# none) their names and the apt-get command; with everything there, no word.
# usage: media-inputs.test.sh
set -uo pipefail
here="$(dirname "$0")"
. "$here/../host/checks.sh"
project=$(realpath "$here/../..")
work=$(mktemp -d /tmp/veltanor-media-inputs.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The checkout's files without node_modules, as a packager's fresh clone has them.
mkdir "$work/source"
if git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$project" ls-files -z --cached --others --exclude-standard |
    (cd "$project" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$work/source" -xf -
else
  tar -C "$project" --exclude='./build*' --exclude=./node_modules --exclude=./.git -cf - . |
    tar -C "$work/source" -xf -
fi
printf '#!/bin/sh\nexit 1\n' >"$work/dpkg-query-finds-nothing"
chmod +x "$work/dpkg-query-finds-nothing"

configure() {  # configure NAME [CMAKE-ARGUMENTS...]: its output, then its status on the last line
  local output
  output=$(cmake -S "$work/source" -B "$work/build-$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVELTANOR_MEDIA_CACHE="$work/cache" "${@:2}" 2>&1)
  printf '%s\n%s' "$output" "$?"
}

output=$(configure without-npm)
check "configure stops without the npm packages" 1 "${output##*$'\n'}"
check_match "it names them" 'npm packages: @twemoji/svg @fontsource/fredoka @fontsource/noto-sans-thai-looped' "$output"
check_match "and the command that brings them" "bring them with: cd $work/source && npm ci" "$output"
check_match "it says what they are for" 'media \(recordings, pictures, fonts\)' "$output"

ln -s "$project/node_modules" "$work/source/node_modules"
output=$(configure without-debian -DVELTANOR_DPKG_QUERY="$work/dpkg-query-finds-nothing")
check "configure stops without the Debian packages" 1 "${output##*$'\n'}"
debian="festival festvox-us-slt-hts htsengine sox libsox-fmt-all lame ffmpeg librsvg2-bin webp qrencode optipng woff2 fonts-sil-andika"
check_match "it names them" "Debian packages: $debian" "$output"
check_match "and the command that brings them" "sudo apt-get install --no-install-recommends $debian" "$output"
check "it does not name the npm packages, which are there" "" "$(grep 'npm packages' <<<"$output")"

output=$(configure with-everything)
check "configure succeeds with every input there" 0 "${output##*$'\n'}"
check "it names nothing missing" "" "$(grep -i 'missing' <<<"$output")"
finish
