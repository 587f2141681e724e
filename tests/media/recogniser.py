"""A speech recogniser with a small grammar: which of a list of words pocketsphinx hears in a clip.

Debian's pocketsphinx with its US English acoustic model and pronouncing dictionary; the grammar
offers exactly the given words, one per utterance, so every clip is heard as the nearest of them.
"""
import os
import re
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

MODEL = "/usr/share/pocketsphinx/model/en-us"
DECODER = "pocketsphinx_continuous"


def grammar_name(word):
    """The word as the grammar and the dictionary spell it (letters only: "yo-yo" is "yoyo")."""
    return re.sub(r"[^a-z]", "", word.lower())


def dictionary(words):
    """Dictionary lines of the words, from the model's own pronouncing dictionary; a hyphenated
    word is its parts said one after the other."""
    entries = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as handle:
        for line in handle:
            head, _, phones = line.strip().partition(" ")
            entries.setdefault(head, phones)
    lines = []
    for word in words:
        parts = [part for part in re.split(r"[^a-z]+", word.lower()) if part]
        lines.append(f"{grammar_name(word)} {' '.join(entries[part] for part in parts)}")
    return "\n".join(lines) + "\n"


def recognise(clips, words):
    """What the recogniser hears in each clip (an MP3 or WAV file): one of `words`, or "" for nothing."""
    names = {grammar_name(word): word for word in words}
    with tempfile.TemporaryDirectory() as folder:
        grammar, lexicon = os.path.join(folder, "words.jsgf"), os.path.join(folder, "words.dict")
        with open(grammar, "w", encoding="utf-8") as handle:
            handle.write("#JSGF V1.0;\ngrammar words;\npublic <word> = " + " | ".join(names) + " ;\n")
        with open(lexicon, "w", encoding="utf-8") as handle:
            handle.write(dictionary(words))

        def hear(numbered):
            number, clip = numbered
            wav = os.path.join(folder, f"{number}.wav")
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", clip, "-ar", "16000", "-ac", "1", wav], check=True)
            result = subprocess.run([DECODER, "-hmm", os.path.join(MODEL, "en-us"), "-dict", lexicon,
                                     "-jsgf", grammar, "-infile", wav], capture_output=True, text=True, check=True)
            heard = result.stdout.split()
            return names.get(heard[0], "") if heard else ""

        with ThreadPoolExecutor(4) as pool:
            return list(pool.map(hear, enumerate(clips)))
