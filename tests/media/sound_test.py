#!/usr/bin/env python3
"""What the recordings sound like, measured on the decoded MP3 files of the site: even loudness and
true peaks, the child's pitch and pace against the teacher's, the farewell's pauses, and letter
sounds that are held or released long enough and voiced alike by both voices.

usage: sound_test.py MEDIA_DIR   (the build's generated/media, after the media target has run)
"""
import os
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "media"))
from mediagen.loudness import measure_all  # noqa: E402  ffmpeg's EBU R128 meter, clips padded
from sound_measures import (audible_seconds, decode, noise_share, pitches, silent_gaps, steady_seconds,  # noqa: E402
                            voiced_share)

SITE = None
AUDIO = None

LOUDNESS_SPREAD_LU = 3.0
CEILING_DBTP = -1.0
CHILD_MEDIAN_PITCH_HZ = 260.0
# Slower by 8 % in pace is 1 / 0.92 times as long.
CHILD_LENGTH_RATIO = 1 / 0.92
HELD, SHORT = "aeiouflmnrsvz", "bcdgkptjqxhwy"
# Held sounds with a voice and no friction: their energy stays low in the spectrum throughout.
VOICED_HELD = "aeioulmnr"
HELD_SECONDS, RELEASE_SECONDS, LONGEST_SHORT_SECONDS = 0.4, 0.12, 0.45
FAREWELL = "teacher/announcements/farewell-praise.mp3"
FAREWELL_SENTENCES, FAREWELL_PAUSE = 11, 0.35
# Texts both voices say: (teacher's clip, child's clip).
SAME_TEXT = [("teacher/entrance/are-you-ready.mp3", "learner/entrance/are-you-ready.mp3"),
             ("teacher/prompts/now-you-do-it.mp3", "learner/prompts/now-you-do-it.mp3"),
             ("teacher/prompts/you-try-it-now.mp3", "learner/prompts/you-try-it-now.mp3"),
             ("teacher/prompts/read/this-is-the-word.mp3", "learner/read/this-is-the-word.mp3")]


def recordings():
    paths = []
    for root, _, names in os.walk(AUDIO):
        paths += [os.path.join(root, name) for name in names if name.endswith(".mp3")]
    return sorted(paths)


def clip(path):
    return decode(os.path.join(AUDIO, path))


def in_parallel(function, items):
    with ThreadPoolExecutor(4) as pool:
        return list(pool.map(function, items))


class Loudness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        paths = recordings()
        parts = [paths[i:i + 24] for i in range(0, len(paths), 24)]
        cls.levels = dict(zip(paths, [m for part in in_parallel(measure_all, parts) for m in part]))

    def test_every_clip_is_measured(self):
        self.assertGreater(len(self.levels), 400)

    def test_integrated_loudness_is_even_within_and_between_folders(self):
        integrated = {path: level for path, (level, _) in self.levels.items()}
        loudest, quietest = max(integrated, key=integrated.get), min(integrated, key=integrated.get)
        spread = integrated[loudest] - integrated[quietest]
        self.assertLessEqual(spread, LOUDNESS_SPREAD_LU,
                             f"{os.path.relpath(loudest, AUDIO)} {integrated[loudest]} LUFS against "
                             f"{os.path.relpath(quietest, AUDIO)} {integrated[quietest]} LUFS")

    def test_true_peak_stays_below_the_ceiling(self):
        over = {os.path.relpath(p, AUDIO): peak for p, (_, peak) in self.levels.items() if peak > CEILING_DBTP}
        self.assertEqual(over, {})


class ChildVoice(unittest.TestCase):
    def test_median_pitch_is_a_young_childs(self):
        folders = ["learner/this-is", "learner/word-only"]
        paths = [os.path.join(f, n) for f in folders for n in sorted(os.listdir(os.path.join(AUDIO, f)))]
        found = [p for ps in in_parallel(lambda p: pitches(clip(p)), paths) for p in ps]
        self.assertGreaterEqual(np.median(found), CHILD_MEDIAN_PITCH_HZ)

    def test_child_is_slower_than_the_teacher_on_the_same_text(self):
        words = sorted(os.listdir(os.path.join(AUDIO, "learner/this-is")))
        pairs = SAME_TEXT + [(f"teacher/this-is/{n}", f"learner/this-is/{n}") for n in words]
        for teacher, child in pairs:
            with self.subTest(clip=child):
                ratio = audible_seconds(clip(child), -40) / audible_seconds(clip(teacher), -40)
                self.assertGreaterEqual(ratio, CHILD_LENGTH_RATIO)


class Farewell(unittest.TestCase):
    def test_sentences_stand_apart(self):
        gaps = silent_gaps(clip(FAREWELL))
        pauses = [gap for gap in gaps if gap >= FAREWELL_PAUSE]
        self.assertGreaterEqual(len(pauses), FAREWELL_SENTENCES - 1, gaps)


class LetterSounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.clips = {(voice, letter): clip(f"{voice}/characters/{letter}.mp3")
                     for voice in ("teacher", "learner") for letter in HELD + SHORT}

    def test_held_sounds_sound_steadily(self):
        for (voice, letter), x in self.clips.items():
            if letter in HELD:
                with self.subTest(voice=voice, letter=letter):
                    self.assertGreaterEqual(steady_seconds(x, 10.0), HELD_SECONDS)

    def test_voiced_held_sounds_end_without_a_hiss(self):
        for (voice, letter), x in self.clips.items():
            if letter in VOICED_HELD:
                with self.subTest(voice=voice, letter=letter):
                    self.assertLess(noise_share(x), 0.3)

    def test_short_sounds_have_a_release_and_no_long_vowel(self):
        for (voice, letter), x in self.clips.items():
            if letter in SHORT:
                with self.subTest(voice=voice, letter=letter):
                    self.assertGreaterEqual(audible_seconds(x), RELEASE_SECONDS)
                    self.assertLessEqual(audible_seconds(x), LONGEST_SHORT_SECONDS)

    def test_both_voices_voice_a_sound_alike(self):
        for letter in HELD + SHORT:
            with self.subTest(letter=letter):
                teacher, child = (voiced_share(self.clips[(v, letter)]) for v in ("teacher", "learner"))
                self.assertLess(abs(teacher - child), 0.3, (teacher, child))

    def test_voiced_and_voiceless_sounds_differ(self):
        for voiced, voiceless in [("v", "f"), ("z", "s"), ("m", "s"), ("b", "p"), ("d", "t"), ("g", "k")]:
            for voice in ("teacher", "learner"):
                with self.subTest(pair=voiced + voiceless, voice=voice):
                    self.assertGreater(voiced_share(self.clips[(voice, voiced)]),
                                       voiced_share(self.clips[(voice, voiceless)]) + 0.15)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    AUDIO = os.path.join(SITE, "development", "audio")
    unittest.main(verbosity=1)
