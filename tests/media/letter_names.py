"""A letter's name and its sound, spelt in a recogniser's phones, for asking which of them it hears.

A name is cmudict's spelling of the letter's name ("kay" K EY, "pee" P IY, "queue" K Y UW, "ee"
IY). A sound is a word of its own whose phones are the sound and nothing else, as a phonics teacher
says it: the bare consonant (K, P, K W), no "uh" after it, or the short vowel (AE EH IH AA AH). An
r held alone, with no vowel beside it, is a syllabic r, the r-coloured vowel that cmudict writes ER
("er", "her"), so either spelling counts as r's sound.
"""

VOWELS = "aeiou"
# cmudict's entries for "ay", "bee", "see", "dee", "ee", "f", "gee", "aitch", "eye", "jay", "kay",
# "el", "em", "en", "oh", "pee", "queue", "are", "ess", "tee", "you", "vee", "w", "ex", "why", "zee".
NAMES = {"a": "EY", "b": "B IY", "c": "S IY", "d": "D IY", "e": "IY", "f": "EH F", "g": "JH IY",
         "h": "EY CH", "i": "AY", "j": "JH EY", "k": "K EY", "l": "EH L", "m": "EH M", "n": "EH N",
         "o": "OW", "p": "P IY", "q": "K Y UW", "r": "AA R", "s": "EH S", "t": "T IY", "u": "Y UW",
         "v": "V IY", "w": "D AH B AH L Y UW", "x": "EH K S", "y": "W AY", "z": "Z IY"}
# The sounds the course gives the letters: c is the k of cat, x the k s of box, q the k w of queen.
SOUNDS = {"a": ["AE"], "b": ["B"], "c": ["K"], "d": ["D"], "e": ["EH"], "f": ["F"], "g": ["G"],
          "h": ["HH"], "i": ["IH"], "j": ["JH"], "k": ["K"], "l": ["L"], "m": ["M"], "n": ["N"],
          "o": ["AA"], "p": ["P"], "q": ["K W"], "r": ["R", "ER"], "s": ["S"], "t": ["T"], "u": ["AH"],
          "v": ["V"], "w": ["W"], "x": ["K S"], "y": ["Y"], "z": ["Z"]}


def name_word(letter):
    return "name_" + letter


def sound_word(letter):
    return "sound_" + letter


def spellings():
    """{word: [phones, ...]} of every letter's name and sound."""
    found = {name_word(letter): [phones] for letter, phones in NAMES.items()}
    found.update({sound_word(letter): phones for letter, phones in SOUNDS.items()})
    return found


def name_or_sound(letter):
    """The choice between the letter's name and its sound."""
    return [name_word(letter), sound_word(letter)]


def vowels_names_and_sounds():
    """The choice among the five short vowels' sounds and the five vowels' names."""
    return [sound_word(letter) for letter in VOWELS] + [name_word(letter) for letter in VOWELS]


def letter_heard(word):
    """What a heard word says: ("sound" or "name", its letter), or None for nothing heard."""
    if not word:
        return None
    kind, letter = word.split("_")
    return kind, letter
