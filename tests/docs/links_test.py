#!/usr/bin/env python3
"""The links and pictures of the README and the docs name files of the source tree, so that they
resolve in a fresh clone: nothing in a build folder, nothing git ignores, nothing missing.

usage: links_test.py SOURCE-FOLDER
"""
import glob
import os
import re
import subprocess
import sys
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1))
# [text](target) and ![text](target); a target may carry a "title" and an #anchor.
LINK = re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")


def clone_files():
    """What a clone holds, with this checkout's changes: git's files and their folders."""
    files = subprocess.run(["git", "-C", SOURCE, "ls-files", "--cached", "--others", "--exclude-standard"],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    present = {path for path in files if os.path.exists(os.path.join(SOURCE, path))}
    folders = {os.path.dirname(path) for path in present}
    while any(folder and os.path.dirname(folder) not in folders for folder in folders):
        folders |= {os.path.dirname(folder) for folder in folders}
    return present | folders


def documents():
    names = ["README.md", "docs/*.md", "bench/README.md", "media/*.md", "media/recorded/*.md"]
    return sorted(os.path.relpath(path, SOURCE) for name in names for path in glob.glob(os.path.join(SOURCE, name)))


class DocumentLinks(unittest.TestCase):
    def test_every_relative_link_names_a_file_of_the_clone(self):
        present = clone_files()
        for document in documents():
            with open(os.path.join(SOURCE, document), encoding="utf-8") as handle:
                targets = LINK.findall(handle.read())
            for target in targets:
                if re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
                    continue  # another site, or a place in the same page
                path = os.path.normpath(os.path.join(os.path.dirname(document), target.split("#")[0]))
                with self.subTest(document=document, target=target):
                    self.assertTrue(path.rstrip("/") in present, f"{document} links to {target}, not in a clone")


if __name__ == "__main__":
    unittest.main()
