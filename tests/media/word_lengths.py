"""How long a word said for a child to copy lasts at least: as long as women say its stressed vowel
in a word said alone.

Vowels: Hillenbrand, Getty, Clark & Wheeler (1995), women's /hVd/ words read from a list; the
diphthongs, not measured there, the mean of all those vowels (Hillenbrand, Clark & Houde 2000).
"""

CITATION_VOWEL_SECONDS = {"æ": 0.332, "ɛ": 0.254, "ɪ": 0.237, "ɑ": 0.323, "ɔ": 0.353, "ʌ": 0.226,
                          "i": 0.306, "eɪ": 0.320, "oʊ": 0.326, "ɝ": 0.321, "aɪ": 0.272, "ɔɪ": 0.272}
# The course's words (as a recogniser's dictionary spells them) and their stressed vowels.
STRESSED_VOWELS = {"ant": "æ", "boy": "ɔɪ", "cat": "æ", "dog": "ɔ", "egg": "ɛ", "frog": "ɑ", "girl": "ɝ",
                   "hand": "æ", "ink": "ɪ", "jug": "ʌ", "king": "ɪ", "lion": "aɪ", "monkey": "ʌ",
                   "nose": "oʊ", "orange": "ɔ", "pig": "ɪ", "queen": "i", "rabbit": "æ", "snake": "eɪ",
                   "tiger": "aɪ", "umbrella": "ɛ", "van": "æ", "water": "ɔ", "xylophone": "aɪ",
                   "yo yo": "oʊ", "zebra": "i"}


def least_seconds(word):
    """The shortest a clip of `word` said alone may be heard for."""
    return CITATION_VOWEL_SECONDS[STRESSED_VOWELS[word]]
