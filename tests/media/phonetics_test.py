#!/usr/bin/env python3
"""The phonetic measures on synthetic sounds whose answer is known: vowels of given formants at a
woman's and a child's pitch, a vowel that ends creaky, and a word's first stop released or not.

usage: phonetics_test.py
"""
import os
import sys
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from phonetics import (bark, bark_distance, creaky_seconds, envelope_formants, formants, last_closure,  # noqa: E402
                       later_bursts, praat_formants, release_rise_db)
from sound_measures import RATE  # noqa: E402


def resonate(x, rate, frequencies):
    """x through a cascade of two-pole resonators (bandwidth 60 Hz + 5 % of the frequency)."""
    for frequency in frequencies:
        radius = np.exp(-np.pi * (60 + 0.05 * frequency) / rate)
        a1, a2 = -2 * radius * np.cos(2 * np.pi * frequency / rate), radius * radius
        y = np.zeros_like(x)
        for n in range(len(x)):
            y[n] = x[n] - a1 * (y[n - 1] if n else 0.0) - a2 * (y[n - 2] if n > 1 else 0.0)
        x = y
    return x


def vowel(rate, pitch, resonances, seconds=0.6, creaky_from=None):
    """A vowel: glottal pulses with a slight vibrato through the resonances, the spectrum falling
    off as a voice's; from `creaky_from` seconds on every other pulse is left out and the rest come
    a little irregularly, as in creaky voice."""
    pulses = np.zeros(int(seconds * rate))
    t, k, jitter = 0.0, 0, np.random.default_rng(7)
    while t < len(pulses):
        creaky = creaky_from is not None and t >= creaky_from * rate
        if not creaky or k % 2 == 0:
            pulses[int(t)] = 1.0
        period = rate / (pitch * (1 + 0.02 * np.sin(2 * np.pi * 5 * t / rate)))
        t += period * (1 + (0.04 * jitter.standard_normal() if creaky else 0.0))
        k += 1
    x = resonate(pulses, rate, resonances)
    for n in range(1, len(x)):
        x[n] += 0.9 * x[n - 1]
    return x / np.abs(x).max() * 0.5


class Formants(unittest.TestCase):
    def test_known_formants_are_found_at_a_womans_and_a_childs_pitch(self):
        # (F1, F2) of short vowels: a woman's with her analysis at her pitch, a child's with the
        # harmonic envelope at a child's (the o of "odd", F1 and F2 close; the i of "it", F1 between
        # the first two harmonics), and a woman's vowels at a child's pitch too: within 10 %, well
        # inside the 15 % the media tests allow.
        cases = [(formants, 11025, 13, 175, [(430, 2480), (860, 2050), (850, 1220), (610, 2330), (760, 1400)]),
                 (envelope_formants, 13230, 13, 280, [(530, 2730), (1030, 1370), (1010, 2320), (690, 2610),
                                                      (850, 1590), (430, 2480), (610, 2330)])]
        for measure, rate, order, pitch, targets in cases:
            for target in targets:
                with self.subTest(measure=measure.__name__, target=target, pitch=pitch):
                    found = measure(vowel(rate, pitch, (*target, 3500)), rate, order)
                    for value, expected in zip(found, target):
                        self.assertLess(abs(value - expected) / expected, 0.1, found)


    def test_praat_style_burg_finds_known_formants_at_the_usual_ceilings(self):
        # Five formants below the ceiling, as Praat assumes: a woman's vowels at 5500 Hz, a child's
        # at 8000 Hz, sampled at twice the ceiling.
        cases = [(5500, 190, (3000, 4000, 4900), [(430, 2480), (860, 2050), (850, 1220)]),
                 (8000, 280, (3600, 5000, 6500), [(530, 2730), (1030, 1370), (690, 2610)])]
        for ceiling, pitch, upper, targets in cases:
            for target in targets:
                with self.subTest(ceiling=ceiling, target=target):
                    found = praat_formants(vowel(2 * ceiling, pitch, (*target, *upper)), ceiling)
                    for value, expected in zip(found, target):
                        self.assertLess(abs(value - expected) / expected, 0.1, found)

    def test_bark_distances(self):
        # Traunmueller (1990): 1000 Hz is 8.5 Bark; the women's o and u of Peterson & Barney lie
        # about 1.1 Bark apart.
        self.assertAlmostEqual(bark(1000.0), 8.53, places=2)
        self.assertAlmostEqual(bark_distance((850, 1220), (760, 1400)), 1.08, places=2)


class Creak(unittest.TestCase):
    def test_a_creaky_end_is_found_and_a_steady_one_is_not(self):
        for pitch in (175, 280):
            with self.subTest(pitch=pitch):
                steady = vowel(RATE, pitch, (700, 1800, 2800))
                creaky = vowel(RATE, pitch, (700, 1800, 2800), creaky_from=0.45)
                self.assertEqual(creaky_seconds(steady, pitch), 0.0)
                self.assertGreaterEqual(creaky_seconds(creaky, pitch), 0.05)


class Release(unittest.TestCase):
    def test_a_burst_after_a_closure_rises_and_a_breathed_or_voiced_onset_does_not(self):
        """A voiced stop said as a word begins (voicing under the closure, its silent end, a burst,
        the vowel after a short lag, Lisker & Abramson 1964) against the same word breathed (noise
        fading into the vowel) or begun in its vowel."""
        noise = np.random.default_rng(3).standard_normal

        def silence(seconds):
            return np.zeros(int(seconds * RATE))

        def ramp(x):
            return x * np.linspace(0, 1, len(x))

        bar = np.sin(2 * np.pi * 150 * np.arange(int(0.05 * RATE)) / RATE) * 0.02
        burst = noise(int(0.008 * RATE)) * 0.1
        said = vowel(RATE, 175, (450, 1100, 2600), seconds=0.3)
        cases = [("burst", [bar, silence(0.03), burst, silence(0.015), said], True),
                 ("breathed", [ramp(noise(int(0.05 * RATE)) * 0.01), said], False),
                 ("vowel", [ramp(said[:int(0.03 * RATE)]), said], False)]
        for name, parts, released in cases:
            with self.subTest(onset=name):
                rise = release_rise_db(np.concatenate([silence(0.05), *parts, silence(0.1)]))
                if released:
                    self.assertGreater(rise, 25.0)
                else:
                    self.assertLess(rise, 10.0)


class LastClosure(unittest.TestCase):
    def test_a_closure_whose_voicing_dies_away_is_not_silent(self):
        """A word's vowel, then a closure voiced by a voice bar falling 30 dB over 70 ms, or silent,
        then a release: the quietest of the closure, in dB under the loudest."""
        silence = np.zeros(int(0.05 * RATE))
        said = vowel(RATE, 175, (450, 1100, 2600), seconds=0.3)
        n = np.arange(int(0.08 * RATE))
        bar = np.sin(2 * np.pi * 175 * n / RATE) * 0.03 * 10 ** (-1.5 * np.minimum(1, n / (0.07 * RATE)))
        release = np.random.default_rng(4).standard_normal(int(0.04 * RATE)) * np.linspace(0.1, 0.01, int(0.04 * RATE))
        cases = [("dying away", bar, (-55.0, -35.0)), ("silent", np.zeros(len(n)), (-200.0, -60.0))]
        for name, closure, (low, high) in cases:
            with self.subTest(closure=name):
                quietest = last_closure(np.concatenate([silence, said, closure, release, silence]))
                self.assertTrue(low <= quietest <= high, quietest)


class Bursts(unittest.TestCase):
    def test_a_stop_with_its_aspiration_has_one_burst_and_one_with_copies_has_more(self):
        """A burst, then aspiration fading slowly; against the same with the burst's copies 20 ms
        apart in it (a stretcher's segments), and a burst alone."""
        rate = 44100
        noise = np.random.default_rng(5).standard_normal
        burst = noise(int(0.01 * rate)) * np.linspace(1, 0.3, int(0.01 * rate))
        aspiration = noise(int(0.15 * rate)) * np.linspace(0.3, 0.1, int(0.15 * rate))
        copied = aspiration.copy()
        for at in (0.03, 0.05, 0.07):
            start = int(at * rate)
            copied[start:start + len(burst)] += burst
        silence = np.zeros(int(0.05 * rate))
        cases = [("aspirated", aspiration, False), ("copies", copied, True), ("alone", np.zeros(int(0.1 * rate)), False)]
        for name, after, repeated in cases:
            with self.subTest(stop=name):
                found = later_bursts(np.concatenate([silence, burst, after, silence]), rate)
                self.assertEqual(bool(found), repeated, found)


if __name__ == "__main__":
    unittest.main(verbosity=1)
