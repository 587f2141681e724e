#!/usr/bin/env bash
# A packager's build: from a clean copy of the checkout's files, CMake's
# default generator (Unix Makefiles), the default compiler, a Release build
# with BUILD_TESTING=OFF and a parallel make, then `cpack -G DEB`. Fails when
# the build needs a test-only package, builds a test program, renders an icon
# twice (two targets racing on one output), compiles the path of its folders
# into the program, or writes anything into the source copy (made in $TMPDIR,
# else /tmp). Prints the package's path last.
# usage: packager-build.sh BUILD-FOLDER MEDIA-CACHE
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "$1")
cache=$(realpath -m "$2")
jobs=$(nproc)
source=$(mktemp -d "${TMPDIR:-/tmp}/veltanor-source.XXXXXX")
trap 'rm -rf "$source"' EXIT

# The files a fresh clone would hold, with this checkout's changes.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$source" -xf -
else
  tar --exclude='./build*' --exclude=./node_modules --exclude=./.cache --exclude=./.git -cf - . |
    tar -C "$source" -xf -
fi
# The media's fonts and artwork come from npm packages (npm ci, as scripts/setup runs it).
ln -s "$PWD/node_modules" "$source/node_modules"
listing() { find "$source" -printf '%P %y %s %T@\n' | sort; }
before=$(listing)

rm -rf "$build"
log="$build.log"
cmake -S "$source" -B "$build" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DVELTANOR_WARNINGS_AS_ERRORS=ON \
  -DVELTANOR_MEDIA_CACHE="$cache" >"$log"
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt"
cmake --build "$build" -j "$jobs" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }

fail() { echo "packager-build: $*" >&2; exit 1; }
test_only=$(grep -E '^(NODE_EXECUTABLE|XTEST_FOUND|X11_FOUND|GTEST_|benchmark_DIR|VELTANOR_NUMPY_PYTHON)' \
  "$build/CMakeCache.txt" || true)
[ -z "$test_only" ] || fail "BUILD_TESTING=OFF still looked for test-only packages: $test_only"
programs=$(ls "$build/bin" | tr '\n' ' ')
[ "$programs" == "context-icons generate-permission-tables site-packer veltanor veltanor-serve " ] ||
  fail "BUILD_TESTING=OFF built other programs: $programs"
for size in 16 24 32 48 64 128 256; do
  renders=$(grep -c "Rendering the application icon at $size pixels" "$log" || true)
  [ "$renders" == 1 ] || fail "the $size pixel icon was rendered $renders times"
done
# A build from another folder gives the same program: no path of the source
# copy or of the build folder is compiled into it.
for folder in "$source" "$build"; do
  ! grep -qF "$folder" "$build/bin/veltanor" || fail "the program holds the path $folder:
$(strings -a "$build/bin/veltanor" | grep -F "$folder" | head -5)"
done
after=$(listing)
[ "$before" == "$after" ] || fail "the build wrote into the source tree:
$(diff <(echo "$before") <(echo "$after") | head -20)"

(cd "$build" && cpack -G DEB >>"$log")
ls "$build"/veltanor_*.deb
