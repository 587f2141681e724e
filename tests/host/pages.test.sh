#!/usr/bin/env bash
# Pages in the real web view, through the host probe (the program's own parts
# plus a page observer): the root page served and its redirect followed (also
# from a missing page in a folder), the marker globals, local storage kept
# across two runs, the microphone granted to the host's own origin and its
# frames and refused to another origin (also to its frame inside one of our
# pages), the command bridge with sound and with bad arguments, followed
# links (only web links reach the desktop's opener), the about page's way
# back.
# usage (inside tests/host/virtual-desktop): pages.test.sh BIN-FOLDER
set -uo pipefail
bin="$1"
here="$(dirname "$0")"
. "$here/checks.sh"
scratch=$(mktemp -d)
trap 'kill ${server:-} ${fixtures:-} 2>/dev/null; rm -rf "$scratch"' EXIT
results() { sed -n 's/^probe-result: //p'; }

# Another origin: the development server on loopback.
coproc serve { exec "$bin/veltanor-serve" --port 0; }
server=$serve_PID
read -r -u "${serve[0]}" other_origin
check_match "the development server gives its address" '^http://127\.0\.0\.1:[0-9]+/?$' "$other_origin"
# A third origin for pages of the test's own.
coproc serve_fixtures { exec node --input-type=module -e '
  const { startStaticServer } = await import(process.argv[1]);
  console.log((await startStaticServer(process.argv[2])).url);' "$here/../web/support/static-server.mjs" "$here/fixtures"; }
fixtures=$serve_fixtures_PID
read -r -u "${serve_fixtures[0]}" fixture_origin

token="kept-$RANDOM-$RANDOM"
first_page='return { href: location.href, title: document.title,
  host: typeof window.__VELTANOR_HOST__ === "object" && !!window.__VELTANOR_HOST__,
  internals: typeof window.__VELTANOR_INTERNALS__, ipc: typeof window.__VELTANOR_IPC__ };'
store_value="localStorage.setItem(\"veltanor.host-test\", \"$token\"); return { stored: localStorage.getItem(\"veltanor.host-test\") };"
microphone='try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    const context = new AudioContext();
    const analyser = context.createAnalyser();
    context.createMediaStreamSource(stream).connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    let peak = 0;
    for (let i = 0; i < 20 && peak < 0.05; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      analyser.getFloatTimeDomainData(samples);
      peak = Math.max(peak, ...samples.map(Math.abs));
    }
    stream.getTracks().forEach((track) => track.stop());
    await context.close();
    return { granted: true, heard: peak > 0.05 };
  } catch (error) {
    return { granted: false, error: error.name };
  }'

# Frames in one of our pages: one of our own origin and one of another that
# may use the microphone by its allow attribute. The frames come a while
# after the step began: a frame loaded in a user's gesture counts as a
# followed link.
frames='await new Promise((resolve) => setTimeout(resolve, 1500));
  const frame = (src, allow) => new Promise((resolve) => {
    const element = Object.assign(document.createElement("iframe"), { src, allow });
    element.onload = () => resolve(element.contentWindow);
    document.body.append(element);
  });
  const ours = await frame("about.html", "microphone");
  let own;
  try {
    const stream = await ours.navigator.mediaDevices.getUserMedia({ audio: true });
    stream.getTracks().forEach((track) => track.stop());
    own = "granted";
  } catch (error) {
    own = error.name;
  }
  const answer = new Promise((resolve) => addEventListener("message", (event) => resolve(event.data)));
  await frame("'"${fixture_origin}microphone-frame.html"'", "microphone");
  const other = await Promise.race([answer, new Promise((resolve) => setTimeout(() => resolve("no answer"), 20000))]);
  return { own, other };'

# A link to another site opens in the desktop's web browser, not in the
# window; links of other schemes, which the desktop would hand to programs of
# their own, go nowhere, though the fake browser stands in for every handler
# they could reach. The web link is followed last.
opened="$(mktemp)"
notes="$scratch/notes.txt"
echo "a learner's notes" >"$notes"
install_fake_browser "$opened" x-scheme-handler/ssh x-scheme-handler/smb x-scheme-handler/file text/plain
follow_link='for (const href of ["ssh://learner@example.org/", "smb://server/share/lesson", "file://'"$notes"'",
      "javascript:window.open(\"ssh://from-a-script.example.org/\")", "https://example.org/outside?from=lesson"]) {
    const link = Object.assign(document.createElement("a"), { href });
    document.body.append(link);
    link.click();
  }
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return { href: location.href };'

# A missing page in a folder gets the root page, whose redirect must lead
# to the landing page in one step, not into ever deeper folders.
settled='const first = location.href;
  await new Promise((resolve) => setTimeout(resolve, 1500));
  return { first, href: location.href };'
# The about page's Continue goes back to the course page the menu stored.
about_return='sessionStorage.setItem("veltanor.about.return",
    "veltanor://veltanor.localhost/development/module2.html?devSection=2");
  setTimeout(() => document.getElementById("about-go-back").click(), 100);
  return {};'

# PNGs of one bit a pixel, all zero: a small one, and one of a few kilobytes
# that declares 8000 x 8000 pixels. Each as a file and as its list of bytes.
bad_arguments="const pngs = { small: $(png "$scratch/small.png" 3 2),
  large: $(png "$scratch/large.png" 8000 8000) };
$(cat "$here/bridge-bad-arguments.js")"

# Both runs share the desktop's private data folder, as two starts of the
# program share the user's. The first run's reports are kept for a check, and
# shown.
log="$scratch/first-run.log"
output=$("$bin/veltanor-host-probe" \
  --expect /development/index.html --js "$first_page" \
  --expect /development/index.html --js "$store_value" \
  --expect /development/index.html --js "$microphone" \
  --expect /development/index.html --js "$(cat "$here/bridge-calls.js")" \
  --expect /development/index.html --js "$(cat "$here/bridge-events.js")" \
  --load "${other_origin%/}/development/about.html" --expect "${other_origin%/}/development/about.html" \
  --js "$microphone" \
  --expect "${other_origin%/}/development/about.html" --js "$(cat "$here/bridge-remote.js")" \
  --load veltanor://veltanor.localhost/development/about.html --expect /development/about.html --js "$follow_link" \
  --expect /development/about.html --js "$frames" \
  --expect /development/about.html --js "$bad_arguments" \
  --load veltanor://veltanor.localhost/development/module9.html --expect /development/index.html --js "$settled" \
  --load veltanor://veltanor.localhost/development/about.html --expect /development/about.html --js "$about_return" \
  --expect "/development/module2.html?devSection=2" --js 'return { href: location.href };' \
  2>"$log" | results)
check "the first run ends with status 0" 0 $?
cat "$log" >&2
mapfile -t results <<<"$output"
check "the root page redirects to the landing page" "veltanor://veltanor.localhost/development/index.html" \
  "$(json_field "${results[0]:-{\}}" href)"
check "the marker global is a truthy object" true "$(json_field "${results[0]:-{\}}" host)"
check "__VELTANOR_INTERNALS__ is defined" object "$(json_field "${results[0]:-{\}}" internals)"
check "__VELTANOR_IPC__ is defined" object "$(json_field "${results[0]:-{\}}" ipc)"
check "local storage takes the value" "$token" "$(json_field "${results[1]:-{\}}" stored)"
check "the host's own page gets the microphone" true "$(json_field "${results[2]:-{\}}" granted)"
check "the microphone carries the virtual source's signal" true "$(json_field "${results[2]:-{\}}" heard)"
check "another origin is refused the microphone" NotAllowedError "$(json_field "${results[5]:-{\}}" error)"

calls="${results[3]:-{\}}"
check "bridge: a granted command answers" '{"value":"Vel Tanor'"'"'s Zuzadad Zevaziv"}' "$(json_field "$calls" name)"
check "bridge: the window's content size" '{"value":"396 x 704"}' "$(json_field "$calls" size)"
check "bridge: a path operation" '{"value":"a/c"}' "$(json_field "$calls" join)"
check "bridge: set_title is refused" '{"error":"Command plugin:window|set_title not allowed by ACL"}' \
  "$(json_field "$calls" setTitle)"
check "bridge: the tray group is not registered" '{"error":"plugin tray not found"}' "$(json_field "$calls" tray)"
check "bridge: an application command" '{"error":"Command greet not found"}' "$(json_field "$calls" appCommand)"
check "bridge: a granted command without a handler" '{"error":"Command activity_name not found"}' \
  "$(json_field "$calls" activity)"
check "bridge: an image from pixels" "2 x 1" "$(json_field "$calls" imageSize)"
check "bridge: closing the image's resource" '{"value":null}' "$(json_field "$calls" closed)"
check "bridge: a closed resource is gone" '{"error":"resource id not found"}' "$(json_field "$calls" closedAgain)"
check "bridge: a wrong invoke key gets no answer" "no answer" "$(json_field "$calls" wrongKey)"
events="${results[4]:-{\}}"
check "events: the page hears its emits, to all and to its window" '[{"word":"cat"},"to main"]' \
  "$(json_field "$events" heard)"
check "events: nothing after unlisten" '[{"word":"cat"},"to main"]' "$(json_field "$events" afterUnlisten)"
check "events: a bad event name" \
  '{"error":"the argument event must be a name of letters, digits, \"-\", \"/\", \":\" and \"_\""}' \
  "$(json_field "$events" badName)"
check_match "events: listening needs a name" '^\{"error":"the argument event must' "$(json_field "$events" noName)"
check "bridge: a channel holds no data" '{"error":"no data waits on channel 7"}' "$(json_field "$calls" channel)"
check "bridge: a channel's number is needed" '{"error":"the argument id must be a channel'"'"'s number"}' \
  "$(json_field "$calls" channelWithoutId)"
remote="${results[6]:-{\}}"
check "bridge: another origin is refused plugin:app|name" '{"error":"Command plugin:app|name not allowed by ACL"}' \
  "$(json_field "$remote" name)"
check "bridge: another origin is refused plugin:window|title" \
  '{"error":"Command plugin:window|title not allowed by ACL"}' "$(json_field "$remote" title)"
check "bridge: another origin may fetch from a channel" '{"error":"no data waits on channel 7"}' \
  "$(json_field "$remote" channel)"
check "a followed link leaves the window where it was" veltanor://veltanor.localhost/development/about.html \
  "$(json_field "${results[7]:-{\}}" href)"
check "a frame of our own origin gets the microphone" granted "$(json_field "${results[8]:-{\}}" own)"
other_frame=$(json_field "${results[8]:-{\}}" other)
check "a frame of another origin is refused the microphone, itself, by an interface of a fresh frame, in that frame" \
  "NotAllowedError NotAllowedError NotAllowedError" \
  "$(json_field "$other_frame" own) $(json_field "$other_frame" borrowed) $(json_field "$other_frame" inFresh)"
landing=veltanor://veltanor.localhost/development/index.html
check "a missing page in a folder redirects to the landing page" "$landing" "$(json_field "${results[10]:-{\}}" first)"
check "the landing page stays" "$landing" "$(json_field "${results[10]:-{\}}" href)"
check "Continue returns to the stored course page" veltanor://veltanor.localhost/development/module2.html?devSection=2 \
  "$(json_field "${results[12]:-{\}}" href)"
bad="${results[9]:-{\}}"
check "bridge: a small PNG from bytes" '{"value":"3 x 2"}' "$(json_field "$bad" smallFromBytes)"
check "bridge: a small PNG from a file" '{"value":"3 x 2"}' "$(json_field "$bad" smallFromPath)"
too_large='{"error":"the image is 8000 x 8000 pixels, more than the 16777216 (4096 x 4096) an image may have"}'
check "bridge: a PNG declaring 8000 x 8000 pixels is refused from bytes" "$too_large" \
  "$(json_field "$bad" largeFromBytes)"
check "bridge: a PNG declaring 8000 x 8000 pixels is refused from a file" "$too_large" \
  "$(json_field "$bad" largeFromPath)"
check "bridge: arguments nested 100 deep are taken" '{"value":"Vel Tanor'"'"'s Zuzadad Zevaziv"}' \
  "$(json_field "$bad" nested100)"
check "bridge: arguments nested 100000 deep are refused" \
  '{"error":"the arguments nest deeper than 512 levels"}' "$(json_field "$bad" nested100000)"
wait_for_file "$opened"
check "only the web link leaves the program, for the web browser" "https://example.org/outside?from=lesson" \
  "$(cat "$opened")"
# The web view itself keeps a page from a file, and runs a script link in the page.
check "the links refused are reported" "smb://server/share/lesson ssh://learner@example.org/" \
  "$(sed -n 's/^veltanor: a followed link to \(.*\) is not opened: .*/\1/p' "$log" | sort | paste -sd ' ')"
rm -f "$opened"
output=$("$bin/veltanor-host-probe" \
  --expect /development/index.html --js 'return { kept: localStorage.getItem("veltanor.host-test") };' | results)
check "the second run ends with status 0" 0 $?
check "local storage survives a restart" "$token" "$(json_field "${output:-{\}}" kept)"
finish
