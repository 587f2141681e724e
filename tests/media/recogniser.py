"""What a speech recogniser hears in a clip when it may only choose among given words.

CMU PocketSphinx (Debian's pocketsphinx with its US English model, pocketsphinx-en-us) decodes the
clip, resampled to the model's 16 kHz, with a grammar that allows exactly one of the words. The
recogniser knows nothing of the course's voices: it was trained on people's read speech. The words
are the dictionary's own (cmudict), or words of their own spelt in the model's phones: a letter's
sound, which no dictionary word is.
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
USUAL = {"-dither": "yes", "-seed": str(DITHER_SEED)}


def grammar(words):
    return "#JSGF V1.0;\ngrammar words;\npublic <word> = " + " | ".join(words) + " ;\n"


def dictionary(spellings):
    """A pronouncing dictionary of {word: [phones, ...]}: each word with its one or more spellings
    in the model's phones ("K W"), as cmudict writes alternatives, "word(2)"."""
    return "".join(f"{word}{'' if n == 1 else f'({n})'} {phones}\n"
                   for word, alternatives in spellings.items() for n, phones in enumerate(alternatives, 1))


def recognise(path, grammar_path, dictionary_path, scratch, settings=()):
    handle, wav = tempfile.mkstemp(".wav", dir=scratch)  # clips of two voices share their names
    os.close(handle)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-ar", "16000", "-ac", "1", wav],
                   check=True)
    said = subprocess.run(["pocketsphinx_continuous", "-infile", wav, "-jsgf", grammar_path,
                           "-hmm", os.path.join(MODEL, "en-us"), "-dict", dictionary_path,
                           *[v for pair in {**USUAL, **dict(settings)}.items() for v in pair],
                           "-logfn", os.devnull], capture_output=True, text=True, check=True).stdout
    os.unlink(wav)
    return " ".join(said.split())


def recognise_all(paths, words, spellings=None, settings=()):
    """What the recogniser hears in each clip, one of `words` or "" for nothing. Without
    `spellings`, the words are cmudict's; with them, {word: [phones, ...]} for each of the words.
    `settings`: (option, value) pairs for the decoder, in place of or beside the USUAL ones."""
    with tempfile.TemporaryDirectory() as scratch:
        grammar_path = os.path.join(scratch, "words.gram")
        with open(grammar_path, "w", encoding="utf-8") as handle:
            handle.write(grammar(words))
        dictionary_path = os.path.join(MODEL, "cmudict-en-us.dict")
        if spellings is not None:
            dictionary_path = os.path.join(scratch, "words.dict")
            with open(dictionary_path, "w", encoding="utf-8") as handle:
                handle.write(dictionary({word: spellings[word] for word in words}))
        with ThreadPoolExecutor(4) as pool:
            return list(pool.map(lambda path: recognise(path, grammar_path, dictionary_path, scratch, settings), paths))


def recognise_each(jobs, settings=()):
    """What the recogniser hears in each (path, words, spellings), each clip with its own choice."""
    with ThreadPoolExecutor(4) as pool:
        return list(pool.map(lambda job: recognise_all([job[0]], job[1], job[2], settings)[0], jobs))
