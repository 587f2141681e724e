#!/usr/bin/env python3
"""media/review on a tiny site: one picture, two tones of known loudness, one shorter than a
loudness gating block, and a tone with a click. The page shows the picture and, per clip, its
measured figures, a spectrogram and a player, all pointing at files that exist.

usage: review_test.py REVIEW_SCRIPT
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
REVIEW = None

# name: (seconds, sine amplitude, how far the loudness may read from the tone's own). A full-scale sine
# reads -3.0 LUFS and its true peak is its amplitude. The silence the measurement adds after a clip lowers
# the reading of a clip shorter than a gating block by a few LU, where without it the clip would read -70.
TONES = {"long": (3.0, 0.1, 0.5), "short": (0.3, 0.5, 4.0)}
ROW = re.compile(r'<tr data-clip="audio/fixture/(\w+)\.mp3">(.*?)</tr>', re.S)
CLICK = re.compile(r"click (-?[\d.]+) dB")


def make_site(root):
    sys.path.insert(0, os.path.dirname(REVIEW))
    from mediagen.audio import LAME_ARGS  # the course's own encoder settings
    audio = os.path.join(root, "development", "audio", "fixture")
    images = os.path.join(root, "development", "images", "words")
    os.makedirs(audio)
    os.makedirs(images)
    for name, (seconds, amplitude, _) in TONES.items():
        wav = os.path.join(root, name + ".wav")
        subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", wav,
                        "synth", str(seconds), "sine", "997", "vol", str(amplitude)], check=True)
        subprocess.run([*LAME_ARGS, wav, os.path.join(audio, name + ".mp3")], check=True)
    # A quiet tone with one loud sample in its middle.
    wav = os.path.join(root, "clicked.wav")
    with wave.open(wav, "wb") as handle:
        handle.setnchannels(1)
        handle.setsampwidth(2)
        handle.setframerate(44100)
        samples = [int(1500 * math.sin(2 * math.pi * 440 * n / 44100)) for n in range(44100)]
        samples[22050] = 30000
        handle.writeframes(struct.pack(f"<{len(samples)}h", *samples))
    subprocess.run([*LAME_ARGS, wav, os.path.join(audio, "clicked.mp3")], check=True)
    # A letter's sound (a tone in its place), for what the recogniser hears in it.
    os.makedirs(os.path.join(audio, "characters"))
    shutil.copy(os.path.join(audio, "long.mp3"), os.path.join(audio, "characters", "k.mp3"))
    svg = os.path.join(root, "dot.svg")
    with open(svg, "w", encoding="utf-8") as handle:
        handle.write('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">'
                     '<circle cx="10" cy="10" r="8"/></svg>')
    subprocess.run(["rsvg-convert", "-o", os.path.join(images, "dot.png"), svg], check=True)


class Review(unittest.TestCase):
    def test_page_of_a_tiny_site(self):
        with tempfile.TemporaryDirectory() as scratch:
            site, out = os.path.join(scratch, "www"), os.path.join(scratch, "build", "media-review")
            make_site(site)
            printed = subprocess.run([REVIEW, "--site", site, "--out", out, "fixture"], check=True,
                                     capture_output=True, text=True).stdout.strip()
            self.assertEqual(printed, os.path.join(out, "index.html"))
            with open(printed, encoding="utf-8") as handle:
                page = handle.read()

            def target(link):
                return os.path.normpath(os.path.join(out, link))

            pictures = re.findall(r'<img loading="lazy" src="([^"]+)"', page.split('id="audio-')[0])
            self.assertEqual([target(link) for link in pictures],
                             [os.path.join(site, "development", "images", "words", "dot.png")])
            rows = dict(ROW.findall(page))
            self.assertEqual(sorted(rows), sorted([*TONES, "clicked"]))
            self.assertGreater(float(CLICK.search(rows["clicked"]).group(1)), 24.0)
            letter = re.search(r'<tr data-clip="audio/fixture/characters/k\.mp3">(.*?)</tr>', page, re.S).group(1)
            self.assertRegex(letter, r"between its name and its sound, heard as (the (name|sound) of k|nothing)")
            for name, (seconds, amplitude, spread) in TONES.items():
                with self.subTest(clip=name):
                    row = rows[name]
                    figures = {key: float(value) for key, value in re.findall(r'data-(\w+)="(-?[\d.]+)"', row)}
                    self.assertAlmostEqual(figures["seconds"], seconds, delta=0.005)
                    level = 20 * math.log10(amplitude)
                    self.assertAlmostEqual(figures["lufs"], level - 3.0, delta=spread)
                    self.assertAlmostEqual(figures["peak"], level, delta=0.5)
                    self.assertLess(float(CLICK.search(row).group(1)), 20.0)
                    player = re.search(r'<audio controls preload="none" src="([^"]+)"', row).group(1)
                    self.assertEqual(target(player), os.path.join(site, "development", "audio", "fixture",
                                                                  name + ".mp3"))
                    spectrogram = target(re.search(r'<img loading="lazy" src="([^"]+)"', row).group(1))
                    with open(spectrogram, "rb") as handle:
                        self.assertEqual(handle.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    REVIEW = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
