#!/usr/bin/env bash
# The README's packaging recipe builds into b/ inside the checkout: git must
# not list that folder as new (`?? b/`). Skipped outside a git checkout.
# usage: recipe-folder.test.sh
set -uo pipefail
here="$(dirname "$0")"
. "$here/../host/checks.sh"
project=$(realpath "$here/../..")
git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
for folder in b build build-release; do
  git -C "$project" check-ignore -q --no-index "$folder/CMakeCache.txt"
  check "git ignores the build folder $folder/" 0 $?
done
finish
