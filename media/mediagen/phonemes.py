"""Phoneme spellings in the recording texts: "/s ah . 'w aa t . d iy/".

Festival's HTS voice cannot be handed phones directly, so each spelling becomes a lexicon
entry under an invented word, and the text carries that word instead.
"""
import hashlib
import re

VOWELS = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er", "ey", "ih", "iy", "ow", "oy", "uh", "uw"}
CONSONANTS = {"b", "ch", "d", "dh", "f", "g", "hh", "jh", "k", "l", "m", "n", "ng", "p", "r", "s",
              "sh", "t", "th", "v", "w", "y", "z", "zh"}
SPELLING = re.compile(r"/([^/]+)/")


class PhonemeError(ValueError):
    pass


def syllables(spelling):
    """Returns [(phones, stress)] for one spelling; the marked (or first voiced) syllable is stressed."""
    parts = [part.split() for part in spelling.split(".")]
    if any(not part for part in parts):
        raise PhonemeError(f"empty syllable in /{spelling}/")
    marked = [i for i, part in enumerate(parts) if part[0].startswith("'")]
    result = []
    for i, part in enumerate(parts):
        phones = [phone.lstrip("'") for phone in part]
        for phone in phones:
            if phone not in VOWELS and phone not in CONSONANTS:
                raise PhonemeError(f"unknown phone '{phone}' in /{spelling}/")
        result.append([phones, 0])
    if marked:
        for i in marked:
            result[i][1] = 1
    else:
        voiced = [entry for entry in result if any(p in VOWELS for p in entry[0])]
        if voiced:
            voiced[0][1] = 1
    return [(phones, stress) for phones, stress in result]


def token_for(spelling):
    """An invented lower-case word that names the spelling (letters only, so the tokenizer keeps it whole)."""
    digest = hashlib.sha256(spelling.strip().encode("utf-8")).hexdigest()[:12]
    return "vowa" + "".join(chr(ord("a") + int(c, 16)) for c in digest)


def lexicon_entry(spelling):
    body = " ".join("((" + " ".join(phones) + f") {stress})" for phones, stress in syllables(spelling))
    return f"(lex.add.entry '(\"{token_for(spelling)}\" n ({body})))"


def expand(text):
    """Returns the text with every spelling replaced by its token, and the lexicon entries it needs."""
    entries = []

    def replace(match):
        entries.append(lexicon_entry(match.group(1)))
        return token_for(match.group(1))

    return SPELLING.sub(replace, text), entries
