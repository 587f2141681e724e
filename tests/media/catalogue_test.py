#!/usr/bin/env python3
"""The media catalogue: every path the lesson file, the catalogue tables and the pages name exists
in the site with the right format, size and length.

usage: catalogue_test.py SITE_DIR MEDIA_DIR   (www/, and the build's generated/media after the media
target has run)
"""
import json
import os
import re
import subprocess
import sys
import unittest
from collections import Counter
from urllib.parse import unquote, urljoin

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from media_formats import (FormatError, mp3_first_frame, mp3_frame_count, png_size,  # noqa: E402
                           truetype_weight, webp_size)

SITE = MEDIA = None

WORDS = ["ant", "boy", "cat", "dog", "egg", "frog", "girl", "hand", "ink", "jug", "king", "lion", "monkey",
         "nose", "orange", "pig", "queen", "rabbit", "snake", "tiger", "umbrella", "van", "water",
         "xylophone", "yo-yo", "zebra"]
ARTICLES = {"ant": "an-", "egg": "an-", "orange": "an-", "umbrella": "an-", "ink": "", "water": ""}

# Folders of fixed recordings: (folder, names a page uses, names no page uses).
FIXED = [
    ('audio/learner/', [], ['README-WORDS-DEMO.txt', 'README.txt']),
    ('audio/learner/entrance/', ['i-go-to-school.mp3', 'lets-go.mp3', 'no-not-yet.mp3', 'yes-ready.mp3'], ['are-you-ready.mp3']),
    ('audio/learner/prompts/', ['now-its-your-turn.mp3', 'now-you-do-it.mp3', 'you-try-it-now.mp3', 'your-turn.mp3'], []),
    ('audio/learner/read/', ['this-is-the-word.mp3'], ['this-is-the-word-dog_Thai-school-girl-canadian.mp3', 'this-is-the-wordx.mp3']),
    ('audio/learner/selector/', ['go-to-next-level.mp3', 'no-go-back.mp3', 'repeat-this-level.mp3'], []),
    ('audio/sounds/', ['score-bell.mp3', 'mastery-bell.mp3'], ['notification-bell.mp3', 'thin-bell.mp3', 'winner-bell.mp3']),
    ('audio/teacher/announcements/', ['let-us-play-words-ready.mp3', 'now-lets-play-letters.mp3', 'now-lets-try-some-letters.mp3', 'now-it-is-time-for-show-me.mp3', 'ok-lets-continue.mp3', 'lets-have-some-fun-with-words-shall-we.mp3', 'this-time-we-will-build-some-words.mp3', 'pay-attention-this-is-what-you-must-do.mp3', 'let-us-read-words.mp3', 'let-us-type-words.mp3', 'now-let-us-type-words.mp3', 'look-at-the-words-and-remember.mp3', 'farewell-praise.mp3'], ['are-you-ready-for-show-me.mp3', 'are-you-ready-to do-more-letters.mp3', 'do-you-want-to-play-show-me.mp3', 'hahaha-lets-have-some-fun-with-words-shall-we.mp3', 'it-is-time-to-do-letters-again.mp3', 'let-us-play-words.mp3', 'now-lets-have-some-fun-with-words-shall-we.mp3', 'ready-to-play-show-me.mp3']),
    ('audio/teacher/critiques/', ['i-am-sure-you-can-do-better.mp3', 'sorry-but-you-need-to-try-harder.mp3'], []),
    ('audio/teacher/entrance/', ['are-you-ready.mp3', 'take-your-time.mp3', 'sawasdee-welcome.mp3'], []),
    ('audio/teacher/entrance/variations/', [], ['sawasdee-welcome(original).mp3', 'sawasdee-welcome(original+).mp3']),
    ('audio/teacher/greetings/', [], ['hello-children-sawasdee-khra.mp3', 'hello-children.mp3', 'sawasdee-khra.mp3']),
    ('audio/teacher/interrogatives/', [], ['is-this.mp3']),
    ('audio/teacher/praises/correct/', ['that-is-correct.mp3', 'thats-right.mp3'], []),
    ('audio/teacher/praises/simple-praise/', ['good.mp3', 'oh-very-good.mp3', 'very-good.mp3', 'well-done.mp3', 'yes.mp3'], []),
    ('audio/teacher/praises/strong-praise/', ['congratulations-you-have-made-it.mp3', 'hahaha-well-done.mp3', 'wow-you-made-it.mp3'], ['congratulations-you-have-done-it.mp3', 'excellent-yeah.mp3', 'excellent.mp3', 'fantastic.mp3', 'hahaha-excellent.mp3', 'super.mp3', 'very-smart.mp3']),
    ('audio/teacher/prompts/', ['attention-children-now-listen-and-repeat.mp3', 'can-you-speak-louder.mp3', 'i-can-not-hear-you.mp3', 'show-me.mp3', 'now-you-do-it.mp3'], ['alright-now-do-it-once-more.mp3', 'attention-children.mp3', 'i-did-not-understand.mp3', 'it-is-your-turn-now.mp3', 'it-is-your-turn.mp3', 'its-your-go.mp3', 'let-us-type-words.mp3', 'lets-do-it-again.mp3', 'lets-go.mp3', 'listen-and-say.it-again.mp3', 'listen-then-say-it-back.mp3', 'listen-then-say-it-like-me.mp3', 'listen.mp3', 'now-let-us-type-words.mp3', 'now-listen-and-repeat.mp3', 'now-you-go.mp3', 'ok-now-do-the-same-again.mp3', 'repeat-after-me.mp3', 'same-thing-one-more-time.mp3', 'you-show-me.mp3', 'you-try-it-now.mp3', 'your-go.mp3']),
    ('audio/teacher/prompts/read/', ['can-you-read-the-word.mp3', 'lets-read-the-word.mp3', 'now-read-the-word.mp3', 'please-read-the-word.mp3', 'read-the-word.mp3', 'then-read-the-word.mp3', 'this-is-the-word.mp3'], []),
    ('audio/teacher/repeat/', ['ok-lets-do-it-again.mp3', 'ok-one-more-time.mp3', 'well-lets-repeat-this.mp3'], ['again-please.mp3', 'again.mp3', 'do-it-again.mp3', 'one-more-time.mp3', 'please-repeat.mp3', 'say-it-again.mp3']),
    ('audio/teacher/response-particles/', ['no.mp3', 'this-is-not.mp3', 'this-is.mp3', 'yes-this-is.mp3'], ['it-is.mp3', 'it-isnt.mp3', 'no-it-is-not.mp3', 'no-it-isnt.mp3', 'no-this-is-not-the-word.mp3', 'no-this-isnt.mp3', 'this-isnt.mp3', 'this.mp3', 'yes-it-is.mp3', 'yes-this-is-the-word.mp3', 'yes.mp3']),
    ('audio/teacher/response-particles/read/', ['no-this-is-not-the-word.mp3'], ['the-word.mp3', 'yes-this-is-the-word.mp3']),
    ('audio/teacher/response-particles/variations/', [], ['no-it-is-not_Voxana.mp3', 'yes-it-is_Voxana-2.mp3']),
    ('audio/teacher/selector/', ['are-you-sure-you-want-to-repeat-this-level.mp3', 'do-you-want-to-repeat-this-level.mp3', 'ok-lets-do-it-again-2.mp3', 'very-good-lets-go.mp3'], []),
    ('audio/teacher/snippets/', ['now.mp3', 'the-consonant.mp3', 'the-vowel.mp3', 'for-me.mp3', 'ahem.mp3', 'ahem-5.mp3', 'cough-slight.mp3', 'giggle.mp3', 'giggle-no.mp3', 'laugh-mildly.mp3', 'no-smiling.mp3'], ['a-consonant.mp3', 'ahem-2.mp3', 'ahem-3.mp3', 'ahem-strong.mp3', 'an-vowel.mp3', 'no-2.mp3', 'no.mp3', 'the-word.mp3', 'then.mp3', 'try-again-giggle.mp3', 'type-the-word.mp3', 'word.mp3', 'yes.mp3']),
    ('audio/teacher/spell/', ['can-you-spell.mp3', 'now-can-you-spell.mp3', 'then-spell.mp3'], []),
    ('audio/teacher/try-again/', [], ['sorry-try-again.mp3', 'try-again.mp3']),
    ('audio/teacher/try-again/variations/', [], ['try-again-2.mp3', 'try-again.mp3']),
    ('audio/teacher/typing/', ['can-you-type-the-word.mp3', 'here-we-go.mp3', 'look-again.mp3', 'please-type-the word.mp3', 'take-your-time.mp3', 'then-type-the-word.mp3', 'try-to-remember.mp3', 'type-the-word.mp3', 'you-can-do-it.mp3'], []),
]

PICTURES = {
    "images/classroom/classroom-module1.webp": (900, 1600),
    "images/classroom/classroom-lesson-spelling.webp": (941, 1672),
    "images/classroom/classroom-module3.webp": (941, 1672),
    "images/classroom/veltanor-farewell-praise.webp": (900, 1600),
    "images/classroom/veltanor-waving.webp": (900, 1600),
    "images/classroom/decoration-left.webp": (91, 454),
    "images/classroom/decoration-right-2.webp": (294, 657),
    "images/index/vel-tanor-microphone-start.webp": (941, 1672),
    "images/index/scene-01-outside.webp": (941, 1672),
    "images/index/scene-02-doorway.webp": (941, 1672),
    "images/index/scene-03-vel-tanor-wai.webp": (941, 1672),
    "images/veltanor-website-qr.png": (330, 330),
}

# Lengths the pages time themselves by, in seconds (each within 10 %).
LENGTHS = {
    "audio/sounds/score-bell.mp3": 1.6,
    "audio/sounds/mastery-bell.mp3": 2.0,
    "audio/teacher/entrance/sawasdee-welcome.mp3": 7.4,
    "audio/teacher/announcements/farewell-praise.mp3": 27.3,
}

# The word card's white panel (art/templates/word-card.svg: left, top, right, bottom, corner radius), and
# how far inside a picture's area (the panel, the plain picture itself) nothing is drawn.
CARD_PANEL = (40, 40, 550, 620, 36)
CLEAR_EDGE = 16
# The lossy coder smears the card's tint a few pixels into the panel.
TINT_FRINGE = 4

# Names that stand in two folders: the same recording twice, or two different recordings.
IDENTICAL = [("audio/teacher/announcements/let-us-type-words.mp3", "audio/teacher/prompts/let-us-type-words.mp3"),
             ("audio/teacher/announcements/now-let-us-type-words.mp3", "audio/teacher/prompts/now-let-us-type-words.mp3"),
             ("audio/teacher/typing/type-the-word.mp3", "audio/teacher/snippets/type-the-word.mp3")]
DIFFERENT = [("audio/teacher/prompts/now-you-do-it.mp3", "audio/learner/prompts/now-you-do-it.mp3"),
             ("audio/teacher/entrance/take-your-time.mp3", "audio/teacher/typing/take-your-time.mp3"),
             ("audio/teacher/prompts/read/this-is-the-word.mp3", "audio/learner/read/this-is-the-word.mp3"),
             ("audio/teacher/response-particles/no.mp3", "audio/teacher/snippets/no.mp3"),
             ("audio/teacher/entrance/are-you-ready.mp3", "audio/learner/entrance/are-you-ready.mp3")]


def site_path(path):
    """A path of the site as the store serves it: generated media first, then www/."""
    generated = os.path.join(MEDIA, path)
    return generated if os.path.exists(generated) else os.path.join(SITE, path)


def dev(path):
    return site_path(os.path.join("development", path))


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def family_paths():
    paths = []
    for word in WORDS:
        letter = word[0]
        article = ARTICLES.get(word, "a-")
        paths += [f"audio/teacher/words/{letter}-{word}.mp3", f"audio/learner/sound-word/{letter}-{word}.mp3",
                  f"audio/teacher/words_only/{word}.mp3", f"audio/learner/word-only/{word}.mp3",
                  f"audio/teacher/characters/{letter}.mp3", f"audio/learner/characters/{letter}.mp3",
                  f"audio/teacher/show-me/show-me-the-{word}.mp3", f"audio/teacher/this-is/this-is-{article}{word}.mp3",
                  f"audio/learner/this-is/this-is-{article}{word}.mp3",
                  f"images/words/{word}.webp", f"images/words-plain/{word}.webp", f"images/characters/{letter}.webp"]
    return paths


def fixed_paths():
    return [folder + name for folder, used, spare in FIXED for name in used + spare]


def decoded_seconds(path):
    """Length as the real decoder sees it (ffmpeg honours the encoder's delay and padding)."""
    pcm = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"],
                         capture_output=True, check=True).stdout
    return len(pcm) / 2 / 44100


def webp_pixels(path):
    """(width, height, RGBA bytes) of a WebP picture as the real decoder sees it."""
    data = subprocess.run(["dwebp", "-quiet", "-pam", path, "-o", "-"], capture_output=True, check=True).stdout
    header, pixels = data.split(b"ENDHDR\n", 1)
    fields = dict(line.split(" ", 1) for line in header.decode("ascii").splitlines()[1:])
    return int(fields["WIDTH"]), int(fields["HEIGHT"]), pixels


def opaque_colours(path, step=4):
    """How often each colour (32 levels a channel) fills an opaque pixel of a WebP picture, every step-th
    pixel each way."""
    width, height, pixels = webp_pixels(path)
    counts = Counter()
    for y in range(0, height, step):
        for x in range(0, width, step):
            r, g, b, a = pixels[(y * width + x) * 4:(y * width + x) * 4 + 4]
            if a == 255:
                counts[(r >> 3, g >> 3, b >> 3)] += 1
    return counts


def border(left, top, right, bottom, depth, corner=0):
    """The pixels of a rectangle less than depth inside its edge, less the corner squares of a rounded one."""
    for y in range(top, bottom):
        near_y = min(y - top, bottom - 1 - y)
        if near_y < depth:
            xs = range(left + corner, right - corner) if near_y < corner else range(left, right)
        else:
            xs = [*range(left, left + depth), *range(right - depth, right)]
        for x in xs:
            if near_y >= corner or corner <= min(x - left, right - 1 - x):
                yield x, y


# A folder that a script joins with a word or a letter, as 'audio/teacher/words_only/'.
FOLDER_REFERENCE = re.compile(r"""["'`]((?:audio|images)/[^"'`\s]*/)["'`]""")
MEDIA_REFERENCE = re.compile(r"""["'`(]([^"'`()\s<>]*/[^"'`()<>]*?\.(?:mp3|webp|png|svg|ttf|woff2|json))["'`)?#]""")


def page_sources():
    """(path, text) of every page, script and style sheet outside the generated folders."""
    for root, _, names in os.walk(SITE):
        if any(part in root for part in ("/audio", "/images", "/icons", "/fonts")):
            continue
        for name in names:
            if name.endswith((".html", ".js", ".css")):
                path = os.path.join(root, name)
                yield path, read(path).decode("utf-8", "replace")


def page_references():
    """Every literal media path in the pages, scripts and style sheets, resolved as the browser would."""
    found = {}
    for path, text in page_sources():
        # urljoin resolves only well-known schemes; the host's own resolves the same way.
        base = "http://veltanor.localhost/" + os.path.relpath(path, SITE)
        if path.endswith(".js"):
            # Scripts form paths relative to their page, and every page that loads them lies in development/.
            base = "http://veltanor.localhost/development/page.html"
        for match in MEDIA_REFERENCE.finditer(text):
            ref = match.group(1)
            if "${" in ref or "+" in ref or ref.startswith(("http:", "https:", "data:")):
                continue
            url = urljoin(base, ref)
            found.setdefault(unquote(url.split("veltanor.localhost/", 1)[1]), os.path.relpath(path, SITE))
    return found


def folder_references():
    """Folders that the scripts form per-word and per-letter paths in (paths relative to the pages)."""
    found = {}
    for path, text in page_sources():
        for match in FOLDER_REFERENCE.finditer(text):
            found.setdefault("development/" + match.group(1), os.path.relpath(path, SITE))
    return found


class LessonFile(unittest.TestCase):
    def setUp(self):
        with open(dev("data/lesson-001.json"), encoding="utf-8") as handle:
            self.lesson = json.load(handle)

    def test_description_and_order(self):
        self.assertEqual(list(self.lesson), ["lesson", "words"])
        self.assertEqual(self.lesson["lesson"], {"slug": "lesson-001-alphabet", "title": "alphabet lesson",
                                                 "version": "2.0-development", "word_count": 26})
        self.assertEqual([r["slug"] for r in self.lesson["words"]], WORDS)

    def test_records(self):
        for record in self.lesson["words"]:
            slug, letter = record["slug"], record["letter"]
            with self.subTest(slug=slug):
                article = ARTICLES.get(slug, "a-")
                self.assertEqual(list(record), ["letter", "slug", "word", "image", "character_image", "audio", "phrases"])
                self.assertEqual(letter, slug[0])
                self.assertEqual(record["word"], slug)
                self.assertEqual(record["image"], f"images/words/{slug}.webp")
                self.assertEqual(record["character_image"], f"images/characters/{letter}.webp")
                self.assertEqual(record["audio"], {
                    "teaching": f"audio/teacher/words/{letter}-{slug}.mp3",
                    "character": f"audio/teacher/characters/{letter}.mp3",
                    "show_me": f"audio/teacher/show-me/show-me-the-{slug}.mp3",
                    "this_is": f"audio/teacher/this-is/this-is-{article}{slug}.mp3"})
                spoken_article = article[:-1] + " " if article else ""
                self.assertEqual(record["phrases"], {"show_me": f"show me the {slug}.",
                                                     "this_is": f"this is {spoken_article}{slug}."})

    def test_every_path_of_the_lesson_exists(self):
        for record in self.lesson["words"]:
            teaching = record["audio"]["teaching"]
            paths = [record["image"], record["character_image"], *record["audio"].values(),
                     teaching.replace("audio/teacher/words/", "audio/learner/sound-word/"),
                     "audio/learner/word-only/" + record["slug"] + ".mp3"]
            for path in paths:
                self.assertTrue(os.path.isfile(dev(path)), path)


class Recordings(unittest.TestCase):
    def test_every_recording_is_mono_mpeg1_layer3(self):
        paths = [p for p in family_paths() + fixed_paths() if p.endswith(".mp3")]
        self.assertEqual(len(paths), 410)
        for path in paths:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(dev(path)), "missing")
                rate, mode = mp3_first_frame(read(dev(path)))
                self.assertIn(rate, (44100, 48000))
                self.assertEqual(mode, "mono")

    def test_every_recording_is_whole_and_not_empty(self):
        for path in [p for p in family_paths() + fixed_paths() if p.endswith(".mp3")]:
            with self.subTest(path=path):
                data = read(dev(path))
                rate, _ = mp3_first_frame(data)
                # The first frame of an encoder's file may be its information frame, not sound.
                self.assertGreater((mp3_frame_count(data) - 1) * 1152 / rate, 0.2)

    def test_lengths_the_pages_rely_on(self):
        for path, expected in LENGTHS.items():
            with self.subTest(path=path):
                self.assertAlmostEqual(decoded_seconds(dev(path)), expected, delta=expected * 0.1)

    def test_names_in_two_folders(self):
        for first, second in IDENTICAL:
            self.assertEqual(read(dev(first)), read(dev(second)), f"{first} and {second} should be one recording")
        for first, second in DIFFERENT:
            self.assertNotEqual(read(dev(first)), read(dev(second)), f"{first} and {second} should differ")

    def test_recording_notes_are_text(self):
        for name in ("README.txt", "README-WORDS-DEMO.txt"):
            read(dev("audio/learner/" + name)).decode("utf-8")


class NamingQuirks(unittest.TestCase):
    def test_quirks_hold(self):
        present = ["audio/teacher/words_only/ant.mp3", "audio/learner/word-only/ant.mp3",
                   "audio/teacher/words/y-yo-yo.mp3", "audio/teacher/show-me/show-me-the-yo-yo.mp3",
                   "audio/teacher/this-is/this-is-a-yo-yo.mp3", "images/words/yo-yo.webp",
                   "audio/teacher/typing/please-type-the word.mp3",
                   "audio/teacher/this-is/this-is-ink.mp3", "audio/teacher/this-is/this-is-water.mp3",
                   "audio/teacher/this-is/this-is-an-umbrella.mp3"]
        absent = ["audio/teacher/word-only/ant.mp3", "audio/teacher/words-only/ant.mp3",
                  "audio/learner/words_only/ant.mp3", "audio/learner/words-only/ant.mp3",
                  "audio/teacher/typing/please-type-the-word.mp3", "audio/teacher/words/y-yoyo.mp3",
                  "audio/teacher/this-is/this-is-an-ink.mp3", "audio/teacher/this-is/this-is-a-water.mp3",
                  "images/characters/-.webp"]
        for path in present:
            self.assertTrue(os.path.isfile(dev(path)), path)
        for path in absent:
            self.assertFalse(os.path.exists(dev(path)), path)


class Pictures(unittest.TestCase):
    def size(self, path):
        data = read(dev(path))
        return png_size(data) if path.endswith(".png") else webp_size(data)

    def test_lesson_families(self):
        for word in WORDS:
            with self.subTest(word=word):
                self.assertEqual(self.size(f"images/words/{word}.webp"), (590, 880))
                self.assertEqual(self.size(f"images/characters/{word[0]}.webp"), (295, 440))
                width, height = self.size(f"images/words-plain/{word}.webp")
                self.assertEqual(width, 1000)
                self.assertTrue(644 <= height <= 1571, height)

    def test_fixed_pictures(self):
        for path, size in PICTURES.items():
            with self.subTest(path=path):
                self.assertEqual(self.size(path), size)

    def test_pictures_keep_clear_of_their_areas_edge(self):
        left, top, right, bottom, corner = CARD_PANEL
        for word in WORDS:
            with self.subTest(word=word):
                width, _, pixels = webp_pixels(dev(f"images/words/{word}.webp"))
                drawn = [(x, y) for x, y in border(left + TINT_FRINGE, top + TINT_FRINGE, right - TINT_FRINGE,
                                                   bottom - TINT_FRINGE, CLEAR_EDGE - TINT_FRINGE, corner)
                         if min(pixels[(y * width + x) * 4:(y * width + x) * 4 + 3]) < 235]
                self.assertEqual(drawn[:5], [], "drawn near the edge of the card's white panel")
                width, height, pixels = webp_pixels(dev(f"images/words-plain/{word}.webp"))
                drawn = [(x, y) for x, y in border(0, 0, width, height, CLEAR_EDGE) if pixels[(y * width + x) * 4 + 3]]
                self.assertEqual(drawn[:5], [], "drawn near the edge of the plain picture")

    def test_the_queen_is_not_drawn_with_the_girls_face(self):
        # Once she was an emoji princess: the girl's face, hair and skin under a small tiara.
        girl = opaque_colours(dev("images/words-plain/girl.webp"))
        queen = opaque_colours(dev("images/words-plain/queen.webp"))
        hair_and_skin = [colour for colour, _ in girl.most_common(2)]
        shared = sum(count for colour, count in queen.items()
                     if any(max(abs(a - b) for a, b in zip(colour, other)) <= 1 for other in hair_and_skin))
        self.assertLess(shared / sum(queen.values()), 0.2)

    def test_flags(self):
        for name in ("en", "th"):
            text = read(dev(f"images/flags/{name}.svg")).decode("utf-8")
            self.assertTrue(text.lstrip().startswith(("<svg", "<?xml")), name)
            self.assertRegex(text, r'<svg[^>]*viewBox="0 0 60 40"')
            self.assertNotIn("<emoji", text)
            self.assertNotIn("<include", text)


class Fonts(unittest.TestCase):
    def test_andika_woff2(self):
        data = read(site_path("fonts/Andika-Regular.woff2"))
        self.assertEqual(data[:4], b"wOF2")
        self.assertEqual(data[4:8], b"\x00\x01\x00\x00")

    def test_fredoka_semibold_truetype(self):
        data = read(dev("fonts/Fredoka-SemiBold.ttf"))
        self.assertEqual(data[:5], b"\x00\x01\x00\x00\x00")
        self.assertEqual(truetype_weight(data), 600)

    def test_thai_looped_truetype_covers_the_thai_letters(self):
        for style, weight in (("Regular", 400), ("Bold", 700)):
            with self.subTest(style=style):
                path = site_path(f"fonts/NotoSansThaiLooped-{style}.ttf")
                self.assertEqual(truetype_weight(read(path)), weight)
                scanned = subprocess.run(["fc-scan", "--format", "%{family}|%{lang}", path],
                                         capture_output=True, text=True, check=True).stdout
                self.assertEqual(scanned, "Noto Sans Thai Looped|th")


class Pages(unittest.TestCase):
    def test_every_media_path_the_pages_name_exists(self):
        for path, page in sorted(page_references().items()):
            with self.subTest(path=path, page=page):
                self.assertTrue(os.path.isfile(site_path(path)), f"{page} names {path}")

    def test_every_media_folder_the_scripts_name_exists(self):
        for folder, page in sorted(folder_references().items()):
            with self.subTest(folder=folder, page=page):
                self.assertTrue(os.path.isdir(site_path(folder)), f"{page} names {folder}")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    MEDIA = os.path.abspath(sys.argv.pop(2))
    SITE = os.path.abspath(sys.argv.pop(1))
    try:
        unittest.main(verbosity=1)
    except FormatError as error:
        sys.exit(str(error))
