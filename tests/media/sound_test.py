#!/usr/bin/env python3
"""What the recordings sound like, measured on the decoded MP3 files of the site: even loudness and
true peaks, no clicks, the child's pitch and pace against the teacher's, the farewell's pauses, and
letter sounds that are held or released long enough, voiced alike by both voices, in silent padding
without a step at their ends and without a silence inside, and measured against the phonetics
literature: the short vowels' formants (by two methods) and their distances, stops without a vowel
after them, b, d and g voiced through their closure, h a breath, q a k then a w, s and z with their
hiss.

usage: sound_test.py MEDIA_DIR   (the build's generated/media, after the media target has run)
"""
import itertools
import math
import os
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
PROJECT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(PROJECT, "media"))
from mediagen.catalogue import lesson_words  # noqa: E402
from mediagen.loudness import measure_all  # noqa: E402  ffmpeg's EBU R128 meter, clips padded
from phonetics import (band_levels_db, bark_distance, closure_pitch, creaky_seconds, last_closure, leading_voicing_seconds, praat_formants, envelope_formants, formants, lead_in_db,  # noqa: E402
                       later_bursts, release_rise_db, voicing, voicing_after_burst, worst_click_db)
import child_transform  # noqa: E402  Praat's standard child transform
import letter_names  # noqa: E402
from recogniser import recognise_all, recognise_each  # noqa: E402
from sound_measures import (RATE, audible_seconds, dbfs, decode_many, edge_steps, end_fall_db, envelope_db, noise_share,  # noqa: E402
                            padding_dbfs, pitches, silent_gaps, steady_seconds, voiced_share)
from word_lengths import STRESSED_VOWELS, least_seconds  # noqa: E402

SITE = None
AUDIO = None

LOUDNESS_SPREAD_LU = 3.0
TARGET_LUFS, LOUDNESS_TOLERANCE_LU = -18.0, 1.0
CEILING_DBTP = -1.1
CHILD_MEDIAN_PITCH_HZ = 260.0
# Slower by 8 % in pace is 1 / 0.92 times as long.
CHILD_LENGTH_RATIO = 1 / 0.92
HELD, SHORT = "aeiouflmnrsvz", "bcdgkptjqxhwy"
# Held sounds with a voice and no friction: their energy stays low in the spectrum throughout,
# below the voice's third formant (at most about 3 kHz for a woman; a child's front vowels have it
# at up to 3.7 kHz, Peterson & Barney 1952).
VOICED_HELD = "aeioulmnr"
ABOVE_THIRD_FORMANT_HZ = {"teacher": 3000.0, "learner": 4000.0}
HELD_SECONDS, RELEASE_SECONDS, LONGEST_SHORT_SECONDS = 0.4, 0.1, 0.45
# A stop is its burst and at most the start of the voicing after it (a longer release is a vowel,
# an "uh"), so it may be as short as that.
STOPS, STOP_RELEASE_SECONDS, MOST_VOICING_AFTER_BURST = "bcdgkpt", 0.03, 0.05
# A letter sound's padding (its first 30 ms and last 60 ms) is as quiet as silence, and its sound
# rises from it and falls back into it without a step (a click) at either end.
# b, d and g are voiced through a closure at least this long before their burst.
VOICED_STOPS, SHORTEST_VOICED_CLOSURE = "bdg", 0.04
PADDING_SECONDS, QUIETEST_PADDING_DBFS, LARGEST_EDGE_STEP = (0.03, 0.06), -50.0, 0.1
# ... and fades out at its end: in its last 5 ms it falls by at most this much.
LARGEST_END_FALL_DB = 12.0
# A bell is struck after a few ms of silence, not at the clip's first sample.
BELL_SILENCE_SECONDS = 0.005
# Average formants F1, F2 (Hz) of American English short vowels spoken by women, Peterson & Barney
# (1952): the a of at, e of Ed, i of it, o of odd (US), u of up.
WOMAN_VOWELS = {"a": (860, 2050), "e": (610, 2330), "i": (430, 2480), "o": (850, 1220), "u": (760, 1400)}
# ... and by children (about ten years old): the child's voice is a young child's, and these are the
# literature's, not what the voice transform's factors would make of the woman's.
CHILD_VOWELS = {"a": (1010, 2320), "e": (690, 2610), "i": (530, 2730), "o": (1030, 1370), "u": (850, 1590)}
FORMANT_TOLERANCE = 0.15
# The formant measure for each voice, with its rate (about twice the highest formant wanted) and
# prediction order: at a child's pitch, prediction of the harmonic envelope.
FORMANT_ANALYSIS = {"teacher": (formants, 11025, 13), "learner": (envelope_formants, 13230, 13)}
VOWEL_TARGETS = {"teacher": WOMAN_VOWELS, "learner": CHILD_VOWELS}
# Praat's Burg analysis at the formant ceiling usual for each voice, and how far apart in Bark
# (Traunmueller) any two of the five short vowels lie at least.
FORMANT_CEILING_HZ = {"teacher": 5500, "learner": 8000}
LEAST_VOWEL_BARK = 1.2
# A voice's modal pitch, below 60 % of which a sound's last part is creaky.
MODAL_PITCH_HZ = {"teacher": 175.0, "learner": 271.0}
MOST_CREAK_SECONDS, CREAK_TAIL_SECONDS = 0.02, 0.15
# A voiced stop's closure is voiced at about the voice's pitch, as its release is.
CLOSURE_PITCH_TOLERANCE = 0.2
# The course's 26 words as a recogniser's dictionary spells them, and how many of them a recogniser
# with only them to choose from must hear: all of them.
WORDS = [record["word"].replace("-", " ") for record in lesson_words(PROJECT)]
LEAST_WORDS_HEARD = 26
# The child's words alone, heard by the same recogniser at least as often as the teacher's words made
# a child's by a standard transform (Praat's "Change gender": formants x1.2, pitch 280 Hz), and at
# least this often: the recogniser was trained on adults, and the same transform of the teacher's
# words keeps fewer. (It hears 9 of the child's, 3 of the transformed teacher's; raised in pitch by
# a pitch shifter after the synthesis, the child's were heard 5 times.)
LEAST_CHILD_WORDS_HEARD = 8
# How many of its 26 letter sounds a recogniser choosing between each letter's name and its sound
# must hear as the sound, in each voice. It was trained on adults' read speech, and of the child's 26
# words alone it hears 9: the child's held i it hears as "eye" (so too an i moved about within a
# child's spread).
LEAST_SOUNDS_HEARD = {"teacher": 26, "learner": 24}
# Words said alone that begin with a voiced stop, "Good!" among them: a burst after the closure,
# its high-frequency energy at least this many dB above the closure's within 5 ms.
FIRST_STOP_WORDS = ["teacher/praises/simple-praise/good.mp3"] + [
    f"{voice}/{folder}/{word}.mp3" for voice, folder in (("teacher", "words_only"), ("learner", "word-only"))
    for word in ("boy", "dog", "girl")]
LEAST_RELEASE_RISE_DB = 15.0
# Before that closure nothing as loud as a vowel: closure voicing at least this far under the word;
# so too before the closure of a first affricate (the j of "jug" begins with a d).
QUIETEST_LEAD_IN_DB = -15.0
FIRST_CLOSURE_WORDS = FIRST_STOP_WORDS + [f"{voice}/{folder}/jug.mp3" for voice, folder in
                                          (("teacher", "words_only"), ("learner", "word-only"))]
# The words that end in a voiced stop: its closure's voicing dies away to at least this far under
# the word's loudest, and then the stop is released, heard within this of the loudest.
LAST_VOICED_STOP_WORDS, DIED_AWAY_DB = ("dog", "egg", "frog", "hand", "jug", "pig"), -30.0
# ... dies away, not gone: no part of that closure is as quiet as this under the loudest (a closure
# silent before its release is a voiceless stop's, "pig" heard as "pick").
QUIETEST_CLOSURE_DB = -55.0
# Those words against their voiceless twins, as a recogniser's phones spell each.
VOICELESS_TWINS = {"dog": ("D AO G", "D AO K"), "egg": ("EH G", "EH K"), "frog": ("F R AA G", "F R AA K"),
                   "hand": ("HH AE N D", "HH AE N T"), "jug": ("JH AH G", "JH AH K"), "pig": ("P IH G", "P IH K")}
# What a recogniser hears must not hang on its settings: its usual ones, another dither seed, no
# dither, and each clip decoded whole (its cepstral mean over all of it, no voice detection).
DECODER_SETTINGS = {"usual": [], "seed 2": [("-seed", "2")], "no dither": [("-dither", "no")],
                    "whole": [("-cmn", "batch"), ("-remove_silence", "no")]}
WORD_FOLDERS = {"teacher": "teacher/words_only", "learner": "learner/word-only"}
# Speech stays well below this; a click (a single loud burst) stands out of both its sides.
LOUDEST_CLICK_DB = 24.0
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


def in_parallel(function, items):
    with ThreadPoolExecutor(4) as pool:
        return list(pool.map(function, items))


def in_batches(items, size=24):
    return [items[i:i + size] for i in range(0, len(items), size)]


DECODED = {}


def decode_all(paths, rate=RATE):
    """The clips (paths in the audio folder), decoded once per rate by a few runs of the decoder,
    in order. Read-only: the measures share them."""
    missing = sorted({path for path in paths if (path, rate) not in DECODED})
    parts = in_batches(missing)
    for part, signals in zip(parts, in_parallel(
            lambda part: decode_many([os.path.join(AUDIO, path) for path in part], rate), parts)):
        for path, signal in zip(part, signals):
            signal.setflags(write=False)
            DECODED[(path, rate)] = signal
    return [DECODED[(path, rate)] for path in paths]


def clip(path, rate=RATE):
    return decode_all([path], rate)[0]


class Loudness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        paths = recordings()
        parts = in_batches(paths)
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

    def test_every_clip_is_at_the_target_loudness(self):
        off = {os.path.relpath(p, AUDIO): level for p, (level, _) in self.levels.items()
               if abs(level - TARGET_LUFS) > LOUDNESS_TOLERANCE_LU}
        self.assertEqual(off, {})

    def test_true_peak_stays_below_the_ceiling(self):
        over = {os.path.relpath(p, AUDIO): peak for p, (_, peak) in self.levels.items() if peak > CEILING_DBTP}
        self.assertEqual(over, {})


class Clicks(unittest.TestCase):
    def test_no_clip_has_a_click(self):
        # Each clip at the full rate: measured as its batch is decoded, and not kept.
        def worst(part):
            return [worst_click_db(x, 44100) for x in decode_many(part, 44100)]
        paths = recordings()
        measured = [m for part in in_parallel(worst, in_batches(paths)) for m in part]
        found = {os.path.relpath(p, AUDIO): f"{db:.1f} dB at {t:.3f} s"
                 for p, (db, t) in zip(paths, measured) if db > LOUDEST_CLICK_DB}
        self.assertEqual(found, {})


class ChildVoice(unittest.TestCase):
    def test_median_pitch_is_a_young_childs(self):
        folders = ["learner/this-is", "learner/word-only"]
        paths = [os.path.join(f, n) for f in folders for n in sorted(os.listdir(os.path.join(AUDIO, f)))]
        found = [p for ps in in_parallel(pitches, decode_all(paths)) for p in ps]
        self.assertGreaterEqual(np.median(found), CHILD_MEDIAN_PITCH_HZ)

    def test_child_words_are_heard_as_often_as_a_standard_child_transform_of_the_teachers(self):
        def heard(paths):
            said = recognise_all(paths, WORDS)
            return {word for word, got in zip(WORDS, said) if got == word}
        files = [word.replace(" ", "-") + ".mp3" for word in WORDS]
        child = heard([os.path.join(AUDIO, "learner/word-only", name) for name in files])
        with tempfile.TemporaryDirectory() as folder:
            standard = heard(child_transform.transform_all(
                [os.path.join(AUDIO, "teacher/words_only", name) for name in files], folder))
        summary = f"child {len(child)}: {sorted(child)}; transformed teacher {len(standard)}: {sorted(standard)}"
        self.assertGreaterEqual(len(child), len(standard), summary)
        self.assertGreaterEqual(len(child), LEAST_CHILD_WORDS_HEARD, summary)

    def test_child_is_slower_than_the_teacher_on_the_same_text(self):
        words = sorted(os.listdir(os.path.join(AUDIO, "learner/this-is")))
        pairs = SAME_TEXT + [(f"teacher/this-is/{n}", f"learner/this-is/{n}") for n in words]
        decode_all([path for pair in pairs for path in pair])
        for teacher, child in pairs:
            with self.subTest(clip=child):
                ratio = audible_seconds(clip(child), -40) / audible_seconds(clip(teacher), -40)
                self.assertGreaterEqual(ratio, CHILD_LENGTH_RATIO)


class Bells(unittest.TestCase):
    def test_bells_start_from_silence(self):
        folder = os.path.join(AUDIO, "sounds")
        for name in sorted(n for n in os.listdir(folder) if n.endswith("-bell.mp3")):
            with self.subTest(bell=name):
                x = clip(f"sounds/{name}", 44100)
                self.assertLessEqual(dbfs(x[:int(BELL_SILENCE_SECONDS * 44100)]), QUIETEST_PADDING_DBFS)
                self.assertLessEqual(edge_steps(x, 44100)[0], LARGEST_EDGE_STEP)


class Farewell(unittest.TestCase):
    def test_sentences_stand_apart(self):
        gaps = silent_gaps(clip(FAREWELL))
        pauses = [gap for gap in gaps if gap >= FAREWELL_PAUSE]
        self.assertGreaterEqual(len(pauses), FAREWELL_SENTENCES - 1, gaps)


class LetterSounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keys = [(voice, letter) for voice in ("teacher", "learner") for letter in HELD + SHORT]
        cls.clips = dict(zip(keys, decode_all([f"{voice}/characters/{letter}.mp3" for voice, letter in keys])))

    def test_padding_is_silent_and_the_sound_has_no_step_at_its_ends(self):
        for voice in ("teacher", "learner"):
            for letter in HELD + SHORT:
                with self.subTest(voice=voice, letter=letter):
                    x = clip(f"{voice}/characters/{letter}.mp3", 44100)
                    head, tail = padding_dbfs(x, 44100, *PADDING_SECONDS)
                    self.assertLessEqual(max(head, tail), QUIETEST_PADDING_DBFS, (head, tail))
                    self.assertLessEqual(max(edge_steps(x, 44100)), LARGEST_EDGE_STEP, edge_steps(x, 44100))

    def test_the_sound_fades_out_at_its_end(self):
        for voice in ("teacher", "learner"):
            for letter in HELD + SHORT:
                with self.subTest(voice=voice, letter=letter):
                    self.assertLessEqual(end_fall_db(clip(f"{voice}/characters/{letter}.mp3", 44100), 44100),
                                         LARGEST_END_FALL_DB)

    def test_each_sound_is_one_sound_without_a_silence_inside(self):
        """No sound falls silent inside (the j once was a d, a pause and then a hiss)."""
        for (voice, letter), x in self.clips.items():
            with self.subTest(voice=voice, letter=letter):
                self.assertEqual(silent_gaps(x), [])

    def test_held_sounds_sound_steadily(self):
        for (voice, letter), x in self.clips.items():
            if letter in HELD:
                with self.subTest(voice=voice, letter=letter):
                    self.assertGreaterEqual(steady_seconds(x, 10.0), HELD_SECONDS)

    def test_voiced_held_sounds_end_without_a_hiss(self):
        for (voice, letter), x in self.clips.items():
            if letter in VOICED_HELD:
                with self.subTest(voice=voice, letter=letter):
                    self.assertLess(noise_share(x, cutoff=ABOVE_THIRD_FORMANT_HZ[voice]), 0.3)

    def test_short_sounds_have_a_release_and_no_long_vowel(self):
        for (voice, letter), x in self.clips.items():
            if letter in SHORT:
                with self.subTest(voice=voice, letter=letter):
                    self.assertGreaterEqual(audible_seconds(x), STOP_RELEASE_SECONDS if letter in STOPS
                                            else RELEASE_SECONDS)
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


class HeardAsSounds(unittest.TestCase):
    """The letter sounds as a speech recogniser hears them, when it may only choose between a
    letter's name and its sound."""

    def test_a_recogniser_choosing_between_a_letters_name_and_its_sound_hears_the_sound(self):
        keys = [(voice, letter) for voice in LEAST_SOUNDS_HEARD for letter in HELD + SHORT]
        spellings = letter_names.spellings()
        heard = recognise_each([(os.path.join(AUDIO, voice, "characters", letter + ".mp3"),
                                 letter_names.name_or_sound(letter), spellings) for voice, letter in keys])
        for voice, least in LEAST_SOUNDS_HEARD.items():
            with self.subTest(voice=voice):
                missed = {letter: said for (v, letter), said in zip(keys, heard)
                          if v == voice and said != letter_names.sound_word(letter)}
                self.assertLessEqual(len(missed), len(HELD + SHORT) - least, missed)


def vowel_formants(voice, letter):
    measure, rate, order = FORMANT_ANALYSIS[voice]
    return measure(clip(f"{voice}/characters/{letter}.mp3", rate), rate, order)


class PhoneticTargets(unittest.TestCase):
    """The letter sounds against the phonetics literature, in the decoded clips."""

    @classmethod
    def setUpClass(cls):
        decode_all([f"{voice}/characters/{letter}.mp3" for voice in ("teacher", "learner") for letter in HELD + SHORT])

    def test_short_vowels_have_a_womans_and_a_childs_formants(self):
        for voice, targets in VOWEL_TARGETS.items():
            for letter, target in targets.items():
                with self.subTest(voice=voice, letter=letter):
                    found = vowel_formants(voice, letter)
                    for value, expected in zip(found, target):
                        self.assertLess(abs(value - expected) / expected, FORMANT_TOLERANCE, (found, target))

    def test_short_vowels_are_told_apart(self):
        """Each vowel is nearer its own target than any other vowel's, in both voices."""
        for voice, targets in VOWEL_TARGETS.items():
            for letter in targets:
                f1, f2 = vowel_formants(voice, letter)
                with self.subTest(voice=voice, letter=letter):
                    def distance(target):
                        return math.hypot(math.log(f1 / target[0]), math.log(f2 / target[1]))
                    self.assertEqual(min(targets, key=lambda other: distance(targets[other])), letter, (f1, f2))

    def test_short_vowels_by_burgs_analysis_at_the_usual_ceiling(self):
        """Within 15 % of a woman's and a child's averages, and at least 1.2 Bark apart, as a
        phonetician's analysis program with its standard settings reads them."""
        for voice, targets in VOWEL_TARGETS.items():
            ceiling = FORMANT_CEILING_HZ[voice]
            found = {letter: praat_formants(clip(f"{voice}/characters/{letter}.mp3", 2 * ceiling), ceiling)
                     for letter in targets}
            for letter, target in targets.items():
                with self.subTest(voice=voice, letter=letter):
                    for value, expected in zip(found[letter], target):
                        self.assertLess(abs(value - expected) / expected, FORMANT_TOLERANCE, (found[letter], target))
            for first, second in itertools.combinations(targets, 2):
                with self.subTest(voice=voice, pair=first + second):
                    self.assertGreaterEqual(bark_distance(found[first], found[second]), LEAST_VOWEL_BARK,
                                            (found[first], found[second]))

    def test_voiced_held_sounds_end_without_creak(self):
        for voice, modal in MODAL_PITCH_HZ.items():
            for letter in VOICED_HELD + "vz":
                with self.subTest(voice=voice, letter=letter):
                    self.assertLessEqual(creaky_seconds(clip(f"{voice}/characters/{letter}.mp3"), modal,
                                                        CREAK_TAIL_SECONDS), MOST_CREAK_SECONDS)

    def test_stops_have_at_most_the_start_of_a_voice_after_their_burst(self):
        for voice in ("teacher", "learner"):
            for letter in STOPS:
                with self.subTest(voice=voice, letter=letter):
                    self.assertLessEqual(voicing_after_burst(clip(f"{voice}/characters/{letter}.mp3")),
                                         MOST_VOICING_AFTER_BURST + 1e-9)

    def test_voiceless_stops_have_one_burst(self):
        for voice in ("teacher", "learner"):
            for letter in "ckpt":
                with self.subTest(voice=voice, letter=letter):
                    self.assertEqual(later_bursts(clip(f"{voice}/characters/{letter}.mp3", 44100)), [])

    def test_voiced_stops_are_voiced_through_their_closure(self):
        for voice in ("teacher", "learner"):
            for letter in VOICED_STOPS:
                with self.subTest(voice=voice, letter=letter):
                    self.assertGreaterEqual(leading_voicing_seconds(clip(f"{voice}/characters/{letter}.mp3")),
                                            SHORTEST_VOICED_CLOSURE - 1e-9)

    def test_voiced_stops_are_voiced_at_the_voices_pitch(self):
        for voice, modal in MODAL_PITCH_HZ.items():
            for letter in VOICED_STOPS:
                with self.subTest(voice=voice, letter=letter):
                    pitch = closure_pitch(clip(f"{voice}/characters/{letter}.mp3"))
                    self.assertLess(abs(pitch / modal - 1), CLOSURE_PITCH_TOLERANCE, pitch)

    def test_h_is_a_breath_without_voice(self):
        for voice in ("teacher", "learner"):
            with self.subTest(voice=voice):
                self.assertLess(voicing(clip(f"{voice}/characters/h.mp3")).mean(), 0.1)

    def test_q_is_a_clear_k_then_a_w(self):
        for voice in ("teacher", "learner"):
            with self.subTest(voice=voice):
                x = clip(f"{voice}/characters/q.mp3")
                level, voiced = envelope_db(x), voicing(x)
                first_voice = np.nonzero(voiced)[0][0]
                k = level[np.nonzero(level > -30)[0][0]:first_voice]
                # A k of at least 20 ms, loud enough to be heard beside the w, no pause before the
                # w, and a w of at least 60 ms.
                self.assertGreaterEqual(len(k), 2)
                self.assertGreater(k.max(), -20.0)
                self.assertTrue(np.all(k > -35.0), k)
                self.assertGreaterEqual(np.count_nonzero(voiced[first_voice:]), 6)

    def test_s_and_z_have_their_hiss(self):
        for voice in ("teacher", "learner"):
            for letter, least_db in (("s", 10.0), ("z", -20.0)):
                with self.subTest(voice=voice, letter=letter):
                    low, hiss = band_levels_db(clip(f"{voice}/characters/{letter}.mp3", 44100),
                                               [(0, 1000), (3500, 11000)], 44100)
                    self.assertGreater(hiss - low, least_db)


class Words(unittest.TestCase):
    """The words as the teacher says them alone, for a child to copy."""

    @classmethod
    def setUpClass(cls):
        decode_all([f"teacher/words_only/{word.replace(' ', '-')}.mp3" for word in WORDS] + FIRST_CLOSURE_WORDS)

    def test_a_recogniser_choosing_among_the_words_hears_them(self):
        heard = recognise_all([os.path.join(AUDIO, "teacher/words_only", word.replace(" ", "-") + ".mp3")
                               for word in WORDS], WORDS)
        self.assertEqual(len(WORDS), 26)
        missed = {word: said for word, said in zip(WORDS, heard) if said != word}
        self.assertLessEqual(len(missed), len(WORDS) - LEAST_WORDS_HEARD, missed)

    def test_each_word_lasts_as_long_as_its_vowel_said_alone(self):
        self.assertEqual(sorted(STRESSED_VOWELS), sorted(WORDS))
        for word in WORDS:
            with self.subTest(word=word):
                heard = audible_seconds(clip(f"teacher/words_only/{word.replace(' ', '-')}.mp3"))
                self.assertGreaterEqual(heard, least_seconds(word))

    def test_a_last_voiced_stop_is_released_after_its_voicing_dies_away(self):
        for word in LAST_VOICED_STOP_WORDS:
            with self.subTest(word=word):
                level = envelope_db(clip(f"teacher/words_only/{word}.mp3"))
                release = np.nonzero(level > DIED_AWAY_DB)[0][-1]
                self.assertLessEqual(level[np.argmax(level):release].min(), DIED_AWAY_DB)

    def test_a_last_voiced_stops_closure_stays_voiced_as_it_dies_away(self):
        for voice, folder in WORD_FOLDERS.items():
            for word in LAST_VOICED_STOP_WORDS:
                with self.subTest(voice=voice, word=word):
                    quietest = last_closure(clip(f"{folder}/{word}.mp3"))
                    self.assertGreaterEqual(quietest, QUIETEST_CLOSURE_DB)

    def test_a_last_voiced_stop_is_not_heard_as_its_voiceless_twin(self):
        keys = [(voice, word) for voice in WORD_FOLDERS for word in LAST_VOICED_STOP_WORDS]
        jobs = [(os.path.join(AUDIO, WORD_FOLDERS[voice], word + ".mp3"), ["voiced", "voiceless"],
                 {"voiced": [VOICELESS_TWINS[word][0]], "voiceless": [VOICELESS_TWINS[word][1]]}) for voice, word in keys]
        for name, settings in DECODER_SETTINGS.items():
            with self.subTest(settings=name):
                heard = recognise_each(jobs, settings)
                self.assertEqual({key: said for key, said in zip(keys, heard) if said != "voiced"}, {})

    def test_a_first_voiced_stop_is_released_after_its_closure(self):
        for path in FIRST_STOP_WORDS:
            with self.subTest(clip=path):
                self.assertGreaterEqual(release_rise_db(clip(path)), LEAST_RELEASE_RISE_DB)

    def test_nothing_vowel_loud_comes_before_a_first_voiced_stop_or_affricate(self):
        for path in FIRST_CLOSURE_WORDS:
            with self.subTest(clip=path):
                self.assertLessEqual(lead_in_db(clip(path)), QUIETEST_LEAD_IN_DB)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    AUDIO = os.path.join(SITE, "development", "audio")
    unittest.main(verbosity=1)
