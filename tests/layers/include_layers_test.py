#!/usr/bin/env python3
"""The include check on small trees of its own: it refuses an include that
points up the stack (also from the shell's rules into the GTK shell, and into
tests/ from product code) and lets every downward or same-layer include pass.

usage: include_layers_test.py CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
CHECK = None

# file -> the includes it writes
TREE = {
    "runtime/fatal_error.hpp": [],
    "store/asset_source.hpp": ["runtime/fatal_error.hpp"],
    "store/table.hpp": ["store/asset_source.hpp", "src/shell/application.hpp"],
    "context/app_context.hpp": ["store/asset_source.hpp", "runtime/fatal_error.hpp"],
    "src/serving/response.hpp": ["context/security_options.hpp"],
    "src/shell/rules/menu_model.hpp": ["context/app_context.hpp", "src/shell/window.hpp"],
    "src/shell/window.cpp": ["src/shell/rules/menu_model.hpp", "src/serving/response.hpp"],
    "src/host/run.cpp": ["src/shell/window.cpp", "tests/host/fixture.hpp"],
}
# The includes above that point up, each with the reason the check gives.
UPWARD = [
    ("store/table.hpp", "src/shell/application.hpp", "layer store includes layer shell, which sits above it"),
    ("src/shell/rules/menu_model.hpp", "src/shell/window.hpp",
     "layer shell rules includes layer shell, which sits above it"),
    ("src/host/run.cpp", "tests/host/fixture.hpp", "product code includes no test, tool or benchmark"),
]


def write_tree(root, tree):
    for path, includes in tree.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
            handle.write("".join(f'#include "{target}"\n' for target in includes))


def check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class IncludeLayers(unittest.TestCase):
    def test_refuses_each_upward_include_and_only_those(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, TREE)
            result = check(root)
            self.assertEqual(result.returncode, 1, result.stdout)
            lines = result.stdout.splitlines()
            expected = [f'{path}:{TREE[path].index(target) + 1}: #include "{target}": {reason}'
                        for path, target, reason in UPWARD]
            self.assertEqual(sorted(lines[:-1]), sorted(expected))
            self.assertIn("3 include(s) point up the stack", lines[-1])

    def test_passes_the_same_tree_without_them(self):
        upward = {(path, target) for path, target, _ in UPWARD}
        downward = {path: [t for t in includes if (path, t) not in upward] for path, includes in TREE.items()}
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, downward)
            result = check(root)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertIn("no include points up the stack", result.stdout)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
