#!/usr/bin/env python3
"""Media generation is byte-reproducible: a sample of every kind of item, generated afresh into an
empty cache and site, equals the files the build put into the site; and synth-test-utterance speaks
with exactly the course's child voice.

usage: reproducible_test.py GENERATOR MEDIA_DIR   (the build's generated/media)
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
GENERATOR = SITE = None
# One item of every kind: teacher and child speech with phoneme spellings, a held (stretched) letter
# sound, a fitted length, a bell, an effect, cards with our own drawing and with emoji, a letter card,
# a scene of nested drawings, the QR picture, a flag and a font.
SAMPLE = [
    "development/audio/teacher/words/k-king.mp3",
    "development/audio/learner/sound-word/q-queen.mp3",
    "development/audio/learner/word-only/yo-yo.mp3",
    "development/audio/learner/characters/s.mp3",
    "development/audio/learner/characters/e.mp3",
    "development/audio/teacher/words_only/pig.mp3",
    "development/audio/teacher/characters/q.mp3",
    "development/audio/teacher/entrance/sawasdee-welcome.mp3",
    "development/audio/sounds/score-bell.mp3",
    "development/audio/teacher/snippets/cough-slight.mp3",
    "development/images/words/xylophone.webp",
    "development/images/words-plain/zebra.webp",
    "development/images/characters/g.webp",
    "development/images/index/scene-03-vel-tanor-wai.webp",
    "development/images/veltanor-website-qr.png",
    "development/images/flags/en.svg",
    "development/fonts/Fredoka-SemiBold.ttf",
]


class Reproducible(unittest.TestCase):
    def test_fresh_generation_equals_the_site(self):
        with tempfile.TemporaryDirectory() as scratch:
            site = os.path.join(scratch, "site")
            only = [arg for path in SAMPLE for arg in ("--only", path)]
            subprocess.run([sys.executable, GENERATOR, "--quiet", "--site", site,
                            "--cache", os.path.join(scratch, "cache"), *only], check=True)
            for path in SAMPLE:
                with self.subTest(path=path):
                    fresh = os.path.join(site, path)
                    self.assertTrue(os.path.isfile(fresh), "not generated")
                    self.assertTrue(filecmp.cmp(fresh, os.path.join(SITE, path), shallow=False),
                                    "differs from the site's copy")


    def test_test_utterances_use_the_course_voice(self):
        media = os.path.dirname(GENERATOR)
        sys.path.insert(0, media)
        from mediagen.audio import LAME_ARGS  # the course's own encoder settings
        with tempfile.TemporaryDirectory() as scratch:
            wav, mp3 = os.path.join(scratch, "ant.wav"), os.path.join(scratch, "ant.mp3")
            subprocess.run([os.path.join(media, "synth-test-utterance"), "child", "ant.", wav], check=True)
            subprocess.run([*LAME_ARGS, wav, mp3], check=True)
            self.assertTrue(filecmp.cmp(mp3, os.path.join(SITE, "development/audio/learner/word-only/ant.mp3"),
                                        shallow=False))
            other = os.path.join(scratch, "other.wav")
            subprocess.run([os.path.join(media, "synth-test-utterance"), "stranger", "ant.", other], check=True)
            self.assertFalse(filecmp.cmp(wav, other, shallow=False))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(2))
    GENERATOR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
