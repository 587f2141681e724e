# Shared by the host's test scripts: a check that names what it expected,
# and the count of failures that decides the script's exit status.
failures=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok - $1"
  else
    echo "not ok - $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

check_match() {  # check_match NAME PATTERN ACTUAL  (extended regular expression)
  if [[ "$3" =~ $2 ]]; then
    echo "ok - $1"
  else
    echo "not ok - $1: expected to match [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

skipped=77

# in_own_mount_namespace "$@" (first thing in a test script): the script again
# in a mount namespace of its own, so the file systems it mounts go with it;
# skipped where it may not have one.
in_own_mount_namespace() {
  [ "${VELTANOR_OWN_MOUNTS:-}" = 1 ] && return 0
  VELTANOR_OWN_MOUNTS=1 exec unshare --mount --propagation private -- "$0" "$@" 2>/dev/null || exit "$skipped"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

json_field() {  # json_field JSON FIELD: one top-level field of a flat JSON object
  node -e 'const v = JSON.parse(process.argv[1])[process.argv[2]]; console.log(typeof v === "object" ? JSON.stringify(v) : String(v))' "$1" "$2"
}

# install_fake_browser FILE [TYPE...]: the desktop's web browser only writes
# each address it is given to FILE, with the host's rendering, audio or memory
# setting when it inherited one. It is the desktop's handler of web addresses
# and of each further content type or "x-scheme-handler/SCHEME" named.
install_fake_browser() {
  local applications="$XDG_DATA_HOME/applications" file="$1" type
  shift
  local types=(x-scheme-handler/http x-scheme-handler/https "$@")
  mkdir -p "$applications" "$XDG_CONFIG_HOME"
  cat >"$applications/fake-browser.sh" <<SCRIPT
#!/bin/sh
printf '%s%s\n' "\$1" "\${WEBKIT_DISABLE_DMABUF_RENDERER:+ (inherited WEBKIT_DISABLE_DMABUF_RENDERER)}\${PULSE_LATENCY_MSEC:+ (inherited PULSE_LATENCY_MSEC)}\${MALLOC_ARENA_MAX:+ (inherited MALLOC_ARENA_MAX)}" >>"$file"
SCRIPT
  chmod +x "$applications/fake-browser.sh"
  printf '[Desktop Entry]\nType=Application\nName=Fake browser\nExec=%s %%u\nMimeType=%s;\n' \
    "$applications/fake-browser.sh" "$(IFS=';'; echo "${types[*]}")" >"$applications/fake-browser.desktop"
  {
    echo '[Default Applications]'
    for type in "${types[@]}"; do echo "$type=fake-browser.desktop"; done
  } >"$XDG_CONFIG_HOME/mimeapps.list"
}

# png FILE WIDTH HEIGHT: writes a PNG of one bit a pixel, all zero, to FILE
# and prints { "path": FILE, "bytes": [its bytes] }.
png() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, struct, sys, zlib
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = bytes((1 + (width + 7) // 8) * height)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
open(path, "wb").write(png)
print(json.dumps({"path": path, "bytes": list(png)}))
PY
}

wait_for_file() {  # wait_for_file FILE: up to 20 s for FILE to hold a line
  for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# drawn_colours PROBE WINDOW [PID]: the distinct colours of the window's
# content once it shows more than a blank screen (over 16), or what it shows
# when the program PID has ended or a minute has passed without a page.
drawn_colours() {
  local colours=0
  for _ in $(seq 600); do
    colours=$("$1" colours "$2")
    [ "$colours" -gt 16 ] && break
    [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null && break
    sleep 0.1
  done
  echo "$colours"
}

# probe_line FILE PID PREFIX N: the Nth line beginning "PREFIX: " that the
# probe (process PID, writing to FILE) has printed, without the prefix, once it
# is there, however long a busy machine takes (the test's own time limit
# bounds the wait); {} when the probe ended without it.
probe_line() {
  local line running
  while :; do
    running=$(kill -0 "$2" 2>/dev/null && echo yes)
    line=$(sed -n "s/^$3: //p" "$1" | sed -n "$4p")
    if [ -n "$line" ] || [ -z "$running" ]; then break; fi
    sleep 0.1
  done
  echo "${line:-{\}}"
}
