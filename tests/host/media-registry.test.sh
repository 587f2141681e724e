#!/usr/bin/env bash
# GStreamer's plugin registry is brought up to date by the program as it
# starts, not on the thread of the first page that makes a sound: with an
# empty cache folder (a first start) the registry is written even while the
# page has no Web Audio at all.
# usage (inside tests/host/virtual-desktop): media-registry.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
. "$(dirname "$0")/checks.sh"

scratch=$(mktemp -d)
trap 'kill "$probe" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"

# The page loses its audio contexts before its own scripts run, so WebKit's
# web process never needs GStreamer.
silence='delete window.AudioContext; delete window.webkitAudioContext; delete window.OfflineAudioContext;'
"$bin/veltanor-host-probe" --page-script "$silence" \
  --expect /development/index.html --js 'return { audio: typeof AudioContext };' \
  --expect /development/index.html --js 'await new Promise((resolve) => setTimeout(resolve, 60000)); return {};' \
  >"$scratch/probe.out" &
probe=$!

check "the page has no audio context" '{"audio":"undefined"}' "$(probe_line "$scratch/probe.out" "$probe" probe-result 1)"
registry=""
for _ in $(seq 300); do
  registry=$(find "$XDG_CACHE_HOME/gstreamer-1.0" -name 'registry.*.bin' -size +0 2>/dev/null | head -n 1)
  [ -n "$registry" ] && break
  sleep 0.1
done
check_match "GStreamer's registry is written in the user's cache folder" '/gstreamer-1\.0/registry\.[^/]+\.bin$' "$registry"
finish
