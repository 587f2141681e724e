#!/usr/bin/env python3
"""Refuses an include that points up the stack of layers.

The C++ code is built in layers, bottom first (LAYERS below). A file may
include files of its own layer and of the layers beneath it, never of a layer
above; product code includes nothing of tests/, tools/ or bench/. Includes are
written from the repository root ("store/asset_source.hpp"), so the folder
named in the include tells its layer.

usage: include_layers.py [REPOSITORY_ROOT]   (default: this checkout)
Prints each refused include as FILE:LINE and exits 1 when there is one.
"""
import os
import re
import sys

# Bottom first. A folder belongs to the layer with the longest matching prefix,
# so src/shell/rules (the shell's rules without GTK) sits below the rest of
# src/shell.
LAYERS = [
    ("runtime", ["runtime"]),
    ("store", ["store"]),
    ("context", ["context"]),
    ("serving", ["src/serving", "src/devserver"]),
    ("shell rules", ["src/shell/rules"]),
    ("shell", ["src/shell"]),
    ("host", ["src/host"]),
]
NOT_PRODUCT = ("tests/", "tools/", "bench/")
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """(index, name) of the layer that holds `path`, or None."""
    best = None
    for index, (name, folders) in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > best[2]:
                    best = (index, name, len(folder))
    return best and best[:2]


def refused_includes(root):
    """Every include that points up, as (file, line number, text, reason)."""
    refused = []
    for _, folders in LAYERS:
        for folder in folders:
            top = os.path.join(root, folder)
            for directory, _, files in os.walk(top):
                for file_name in sorted(files):
                    if not file_name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.relpath(os.path.join(directory, file_name), root).replace(os.sep, "/")
                    own = layer_of(path)
                    if own is None or (own[1] != layer_of(folder)[1]):
                        continue  # reached again through the folder of a layer within this one
                    with open(os.path.join(root, path), encoding="utf-8") as handle:
                        for number, line in enumerate(handle, 1):
                            match = INCLUDE.match(line)
                            if not match:
                                continue
                            target = match.group(1)
                            if target.startswith(NOT_PRODUCT):
                                refused.append((path, number, target, "product code includes no test, tool or benchmark"))
                                continue
                            theirs = layer_of(target)
                            if theirs and theirs[0] > own[0]:
                                refused.append((path, number, target,
                                                f"layer {own[1]} includes layer {theirs[1]}, which sits above it"))
    return refused


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    refused = refused_includes(os.path.abspath(root))
    for path, number, target, reason in refused:
        print(f'{path}:{number}: #include "{target}": {reason}')
    if refused:
        print(f"{len(refused)} include(s) point up the stack; layers, bottom first: "
              + ", ".join(name for name, _ in LAYERS))
        return 1
    print("no include points up the stack: " + " < ".join(name for name, _ in LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
