"""The three families of lesson pictures, filled in from the templates under art/templates/."""
import os
import re
from string import Template

ARTWORK = re.compile(r"<artwork\b([^>]*)/>")
VOWELS = "aeiou"
# Soft card colours, one per word in turn, so neighbouring cards on the board differ.
TINTS = [("#FFE8A3", "#E0A82E"), ("#CDEBFF", "#4A9BD6"), ("#FFD6DF", "#D9607A"), ("#D8F2C9", "#5FA845"),
         ("#E7DBFF", "#8A6CD1"), ("#FFDCC2", "#E07F3C")]
VOWEL_COLOUR = "#D7263D"
CONSONANT_COLOUR = "#1E5FBF"


def letter_colour(letter):
    return VOWEL_COLOUR if letter in VOWELS else CONSONANT_COLOUR


def artwork_element(artwork, attributes):
    """The <artwork .../> placeholder becomes an emoji or an include with the same box."""
    if artwork.startswith("emoji:"):
        return f'<emoji code="{artwork[6:]}"{attributes}/>'
    return f'<include src="{artwork}"{attributes}/>'


class Templates:
    def __init__(self, art_dir):
        self.art_dir = art_dir

    def fill(self, name, artwork=None, **values):
        with open(os.path.join(self.art_dir, "templates", name), encoding="utf-8") as handle:
            text = Template(handle.read()).substitute(values)
        if artwork is not None:
            text = ARTWORK.sub(lambda m: artwork_element(artwork, m.group(1)), text)
        return text

    def word_card(self, word, artwork, index):
        tint, edge = TINTS[index % len(TINTS)]
        font_size = min(150, int(500 / (0.56 * len(word))))
        return self.fill("word-card.svg", artwork, tint=tint, edge=edge, font_size=font_size,
                         baseline=760 + font_size // 4, letter_colour=letter_colour(word[0]),
                         first=word[0], rest=word[1:])

    def letter_card(self, letter):
        return self.fill("letter-card.svg", edge=letter_colour(letter), letter_colour=letter_colour(letter),
                         letter=letter, baseline=300)

    def plain_object(self, artwork, height):
        return self.fill("object.svg", artwork, height=height, top=(height - 940) // 2)
