#!/usr/bin/env bash
# Makes docs/screenshots/media-pictures.png, the few generated pictures that
# docs/media.md shows, side by side at one height, from a build's media.
# usage: bash docs/screenshots/media-pictures.sh [BUILD-FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
images="${1:-build}/generated/media/development/images"
montage -background white -geometry x300+8+8 -tile x1 \
  "$images/words/ant.webp" "$images/words/xylophone.webp" "$images/characters/k.webp" \
  "$images/index/scene-03-vel-tanor-wai.webp" "$images/classroom/classroom-module3.webp" \
  -depth 8 -strip "$here/media-pictures.png"
optipng -quiet -o2 "$here/media-pictures.png"
