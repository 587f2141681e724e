#!/usr/bin/env bash
# Sound as it reaches the speaker of the real program: Module 1's first
# recording after a real tap on Start is heard from its first syllable, after
# the tap. The speaker (the desktop's null sink) is recorded and the
# recording is found in it by its loudness envelope. Every wait is for an
# event, so a busy machine only makes it slower; how soon the sound follows
# the tap is a figure of the host's benchmark (bench/host), not a limit here.
# usage (inside tests/host/virtual-desktop): VELTANOR_MEDIA=BUILD/generated/media sound.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
title="Vel Tanor's Zuzadad Zevaziv"
opening=audio/teacher/announcements/let-us-play-words-ready.mp3

scratch=$(mktemp -d)
trap 'kill "$recorder" "$events" 2>/dev/null; rm -rf "$scratch"' EXIT
recording="$scratch/speaker.raw"
node "$here/speaker.mjs" record "$recording" &
recorder=$!
# Every sound output the program opens is a new stream of the sound server.
pactl subscribe >"$scratch/events" &
events=$!

# Module 1 watched as a child meets it, without a script of the test acting
# in the page before the tap (the probe's steps act with a user gesture):
# the page notes the tap and the engine's lines, and tells where Start is
# a second after the board is drawn and the engine has decoded every
# recording it prepares (on a busy machine the decoding would otherwise still
# compete with the sound for the processor).
watch='if (location.pathname.endsWith("/module1.html")) {
    const post = (text) => window.webkit.messageHandlers.probe.postMessage(text);
    window.__heard = { lines: [] };
    const log = console.log;
    console.log = (...args) => { window.__heard.lines.push({ at: Date.now(), text: args.join(" ") }); log(...args); };
    const ready = () => {
      const start = document.getElementById("module1-start-button");
      if (!start || document.querySelectorAll("#letters > button").length !== 26) return setTimeout(ready, 50);
      start.addEventListener("pointerdown", () => {
        window.__heard.tap = Date.now();
        window.__heard.state = AudioManager.contextState();
        post("tapped");
      }, { capture: true });
      const box = start.getBoundingClientRect();
      const decoded = () => {
        if (!window.__heard.lines.some((line) => line.text.includes("READY;"))) return setTimeout(decoded, 50);
        setTimeout(() => post(`start ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`), 1000);
      };
      decoded();
    };
    document.addEventListener("DOMContentLoaded", ready);
  }'
# After the tap: when the opening started, once the next recording has.
heard='const started = (source) => window.__heard.lines.find((line) => line.text.includes("Playback started (wait): " + source));
  while (!started("audio/sounds/score-bell.mp3")) await new Promise((resolve) => setTimeout(resolve, 50));
  const opening = started("'"$opening"'");
  return { tap: window.__heard.tap, state: window.__heard.state, started: opening ? opening.at : null };'

output="$scratch/probe.out"
"$bin/veltanor-host-probe" --page-script "$watch" --expect /development/index.html --js 'return {};' \
  --load veltanor://veltanor.localhost/development/module1.html --expect /development/module1.html \
  --after-message tapped --js "$heard" >"$output" &
probe_pid=$!

start_button=$(probe_line "$output" "$probe_pid" probe-message 1)
start_button=${start_button#start }
window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
check_match "the window is found" '^[0-9]+$' "$window"
check_match "Start is drawn" '^[0-9]+ [0-9]+$' "$start_button"
xdotool mousemove --window "${window:-0}" ${start_button:-0 0} sleep 0.2 click 1
after_tap=$(probe_line "$output" "$probe_pid" probe-result 2)
wait "$probe_pid"
check "the program ends with status 0" 0 $?
# The recorder stops once it holds everything played until now.
kill -TERM "$recorder"
wait "$recorder"
# The references are decoded without a sound output of their own: one page
# plays through one output (and the page before it may not have let go of
# its own yet).
outputs=$(awk "/'new' on sink-input/ { open++; if (open > most) most = open } /'remove' on sink-input/ { open-- }
  END { print most + 0 }" "$scratch/events")
check_match "at most two sound outputs are open at once (saw $outputs)" '^[12]$' "$outputs"

tap=$(json_field "$after_tap" tap)
started=$(json_field "$after_tap" started)
check_match "the opening starts after the tap" '^[0-9]+$' "$started"
found=$(node "$here/speaker.mjs" find "$recording" "${VELTANOR_MEDIA:?the generated media folder}/development/$opening" 300)
echo "# the opening found: $found"
check "the audio engine runs before the tap, as the program lets sound start by itself" running \
  "$(json_field "$after_tap" state)"
above() { node -e 'console.log(Number(process.argv[1]) > Number(process.argv[2]))' -- "$(json_field "$found" "$1")" "$2"; }
check "the opening is found on the speaker" true "$(above match 0.8)"
check "its first 300 ms are heard" "true true" "$(above head 0.8) $(above headLevel 0.5)"
heard=$(json_field "$found" heardAt)
since_start=$((heard - ${started:-0}))
since_tap=$((heard - ${tap:-0}))
echo "# heard $since_start ms after the engine started it, $since_tap ms after the tap"
# The recording's clock may lag by the capture's latency, and leads by at
# most one frame of the envelope it is found by (10 ms).
check "it is heard after the tap" true "$([ "$since_tap" -gt -10 ] && echo true)"
finish
