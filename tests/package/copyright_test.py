#!/usr/bin/env python3
"""The Debian copyright file read as Debian's own parser reads it (python3-debian's debian.copyright,
strict, its warnings as errors): every Files paragraph names files that are in the source tree (its
node_modules/ as `npm ci` installs it included), and every licence named is given in full once and
used.

usage: copyright_test.py SOURCE-FOLDER   (run with Debian's own python3, which has python3-debian)
"""
import os
import re
import subprocess
import sys
import unittest
import warnings

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from debian import copyright as dep5  # noqa: E402

SOURCE = os.path.abspath(sys.argv.pop(1))


def source_files():
    """The files of a clone (git's view, with this checkout's changes), and node_modules/."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True, text=True).stdout.splitlines()
    for root, _, names in os.walk(os.path.join(SOURCE, "node_modules")):
        listed += [os.path.relpath(os.path.join(root, name), SOURCE) for name in names]
    return listed


def license_names(expression):
    """The short names of a License field's first line: "A and B or C" gives A, B, C."""
    return {name for name in re.split(r"\s+(?:and|or)\s+|,\s*", expression.strip()) if name}


class CopyrightFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with open(os.path.join(SOURCE, "packaging", "copyright"), encoding="utf-8") as handle:
                cls.copyright = dep5.Copyright(handle, strict=True)
        cls.files = source_files()

    def test_every_files_pattern_names_files_of_the_source_tree(self):
        for paragraph in self.copyright.all_files_paragraphs():
            for pattern in paragraph.files:
                with self.subTest(pattern=pattern):
                    single = dep5.FilesParagraph.create([pattern], paragraph.copyright, paragraph.license)
                    self.assertTrue(any(single.matches(path) for path in self.files),
                                    f"no file of the source tree matches {pattern}")

    def test_every_licence_named_is_given_in_full_once_and_used(self):
        used = license_names(self.copyright.header.license.synopsis)
        for paragraph in self.copyright.all_files_paragraphs():
            used |= license_names(paragraph.license.synopsis)
        given = [paragraph.license.synopsis for paragraph in self.copyright.all_license_paragraphs()]
        self.assertEqual(sorted(given), sorted(set(given)), "a licence is given twice")
        self.assertEqual(sorted(used), sorted(given))
        for paragraph in self.copyright.all_license_paragraphs():
            with self.subTest(license=paragraph.license.synopsis):
                self.assertTrue(paragraph.license.text.strip(), "the licence's text is missing")


if __name__ == "__main__":
    unittest.main()
