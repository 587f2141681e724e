#!/usr/bin/env python3
"""The phonetic measures on synthetic sounds whose answer is known: vowels of given formants at a
woman's and a child's pitch, and a vowel that ends creaky.

usage: phonetics_test.py
"""
import os
import sys
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from phonetics import creaky_seconds, formants  # noqa: E402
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
        # (F1, F2): a woman's i of "it", a child's o of "odd" (F1 and F2 close), a woman's a of "at".
        cases = [((430, 2480), 175), ((530, 2730), 280), ((1030, 1370), 280), ((860, 2050), 175),
                 ((1010, 2320), 280), ((850, 1220), 175)]
        for rate, order in ((11025, 12), (13230, 13)):
            for target, pitch in cases:
                with self.subTest(rate=rate, target=target, pitch=pitch):
                    found = formants(vowel(rate, pitch, (*target, 3500)), rate, order)
                    for value, expected in zip(found, target):
                        self.assertLess(abs(value - expected) / expected, 0.07, found)


class Creak(unittest.TestCase):
    def test_a_creaky_end_is_found_and_a_steady_one_is_not(self):
        for pitch in (175, 280):
            with self.subTest(pitch=pitch):
                steady = vowel(RATE, pitch, (700, 1800, 2800))
                creaky = vowel(RATE, pitch, (700, 1800, 2800), creaky_from=0.45)
                self.assertEqual(creaky_seconds(steady, pitch), 0.0)
                self.assertGreaterEqual(creaky_seconds(creaky, pitch), 0.05)


if __name__ == "__main__":
    unittest.main(verbosity=1)
