#!/usr/bin/env bash
# The virtual desktop's microphone as a program records it: what it was given
# to hear, looped, and no faster than real time, so a figure of memory or CPU
# taken over a span of real time on this desktop means what it says.
# usage (inside tests/host/virtual-desktop --microphone WAV): microphone.test.sh
set -uo pipefail
here="$(dirname "$0")"
. "$here/checks.sh"
rate=48000
seconds=4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
start=$(date +%s%N)
timeout "$seconds" parec -d microphone --raw --format=s16le --rate=$rate --channels=1 >"$scratch/heard.raw"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
bytes=$(stat -c %s "$scratch/heard.raw")

# At most what the time spent recording holds, and a second more for
# whatever the sound server had buffered when the recording began.
most=$(( (elapsed_ms + 1000) * rate * 2 / 1000 ))
check "at most real time: $bytes bytes in $elapsed_ms ms" yes "$([ "$bytes" -le "$most" ] && echo yes || echo "no, over $most")"
check "something was heard" yes "$([ "$bytes" -gt 0 ] && echo yes || echo no)"
level=$(sox -t raw -r $rate -c 1 -b 16 -e signed-integer "$scratch/heard.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
check_match "the looped tone is heard (RMS $level)" '^0\.(3[0-9]|2[5-9])' "$level"
finish
