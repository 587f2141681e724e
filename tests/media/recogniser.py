"""What a speech recogniser hears in a clip when it may only choose among given words.

CMU PocketSphinx (Debian's pocketsphinx with its US English model, pocketsphinx-en-us) decodes the
clip, resampled to the model's 16 kHz, with a grammar that allows exactly one of the words. The
recogniser knows nothing of the course's voices: it was trained on people's read speech.
"""
import os
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

MODEL = "/usr/share/pocketsphinx/model/en-us"
# The clips' padding is digital silence, whose log energy has no value: the recogniser adds its
# half-bit of noise to what it hears, as it is meant to for clean audio (without it, "ink" padded
# with zeros was heard as "king"), from a fixed seed so that it hears the same every time.
DITHER_SEED = 1


def grammar(words):
    return "#JSGF V1.0;\ngrammar words;\npublic <word> = " + " | ".join(words) + " ;\n"


def recognise(path, grammar_path, scratch):
    wav = os.path.join(scratch, os.path.basename(path) + ".wav")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-ar", "16000", "-ac", "1", wav],
                   check=True)
    said = subprocess.run(["pocketsphinx_continuous", "-infile", wav, "-jsgf", grammar_path,
                           "-hmm", os.path.join(MODEL, "en-us"), "-dict", os.path.join(MODEL, "cmudict-en-us.dict"),
                           "-dither", "yes", "-seed", str(DITHER_SEED),
                           "-logfn", os.devnull], capture_output=True, text=True, check=True).stdout
    return " ".join(said.split())


def recognise_all(paths, words):
    """What the recogniser hears in each clip, one of `words` or "" for nothing."""
    with tempfile.TemporaryDirectory() as scratch:
        grammar_path = os.path.join(scratch, "words.gram")
        with open(grammar_path, "w", encoding="utf-8") as handle:
            handle.write(grammar(words))
        with ThreadPoolExecutor(4) as pool:
            return list(pool.map(lambda path: recognise(path, grammar_path, scratch), paths))
