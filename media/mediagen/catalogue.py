"""The plan: every file the generator makes, read from the manifests in media/."""
import os

import json

from . import cards, files, pictures, sounds, speech, svg

NODE_MODULES = "node_modules"
ANDIKA = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"
FREDOKA = "@fontsource/fredoka/files/fredoka-latin-600-normal.woff2"
# The Thai script of the looped face Thai children learn to read (Andika and Fredoka cover Latin only).
THAI_LOOPED = "@fontsource/noto-sans-thai-looped/files/noto-sans-thai-looped-thai-{weight}-normal.woff2"
THAI_LOOPED_WEIGHTS = {"Regular": 400, "Bold": 700}


def read_table(path):
    """Rows of a tab-separated manifest; '#' starts a comment line."""
    rows = []
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            rows.append((number, line.split("\t")))
    return rows


def options(fields):
    result = {}
    for field in fields:
        name, _, value = field.partition("=")
        result[name] = value
    return result


RECORDED_FORMATS = (".wav", ".flac", ".mp3")


def real_recording(media_dir, out):
    """media/recorded/<path without .mp3>.wav|.flac|.mp3, when someone has recorded the clip."""
    stem = os.path.join(media_dir, "recorded", os.path.splitext(out)[0])
    for ext in RECORDED_FORMATS:
        if os.path.isfile(stem + ext):
            return stem + ext
    return None


def recordings(media_dir, tools):
    items = []
    path = os.path.join(media_dir, "recordings.tsv")
    for number, row in read_table(path):
        if len(row) < 3:
            raise ValueError(f"{path}:{number}: expected path, speaker and text")
        out, speaker, text = row[:3]
        extra = options(row[3:])
        recorded = real_recording(media_dir, out)
        if recorded:
            items.append(sounds.RecordedItem("development/" + out, recorded, tools))
            continue
        if speaker == "effect":
            if text != "cough":
                raise ValueError(f"{path}:{number}: unknown effect '{text}'")
            items.append(sounds.CoughItem("development/" + out, tools))
            continue
        length = float(extra["length"]) if "length" in extra else None
        rate = float(extra.get("rate", 1.0))
        gap = float(extra.get("gap", speech.DEFAULT_GAP))
        items.append(speech.SpeechItem("development/" + out, speaker, text, length, rate, gap, extra.get("from"),
                                       tools, alone="citation" in extra))
    return items


def bells(media_dir, tools):
    items = []
    for _, row in read_table(os.path.join(media_dir, "bells.tsv")):
        out, length, ring, notes = row
        parsed = [tuple(float(v) for v in note.split(":")) for note in notes.split(",")]
        items.append(sounds.BellItem("development/" + out, float(length), float(ring), parsed, tools))
    return items


def fonts(project_dir, tools):
    node_modules = os.path.join(project_dir, NODE_MODULES)
    # TrueType, not WOFF2, for the Thai face: the desktop program hands the same file to its own
    # dialogs, whose text shaping reads plain font files only.
    thai = [files.FontConversionItem(f"fonts/NotoSansThaiLooped-{style}.ttf",
                                     os.path.join(node_modules, THAI_LOOPED.format(weight=weight)),
                                     "woff2_decompress", tools)
            for style, weight in THAI_LOOPED_WEIGHTS.items()]
    return [
        files.FontConversionItem("fonts/Andika-Regular.woff2", ANDIKA, "woff2_compress", tools),
        files.FontConversionItem("development/fonts/Fredoka-SemiBold.ttf",
                                 os.path.join(node_modules, FREDOKA), "woff2_decompress", tools),
    ] + thai


def notes(media_dir, tools):
    folder = os.path.join(media_dir, "notes")
    return [files.CopyItem("development/audio/learner/" + name, os.path.join(folder, name), tools)
            for name in sorted(os.listdir(folder))]


def lesson_words(project_dir):
    with open(os.path.join(project_dir, "www", "development", "data", "lesson-001.json"), encoding="utf-8") as handle:
        return json.load(handle)["words"]


def artworks(media_dir):
    return {row[0]: row[1] for _, row in read_table(os.path.join(media_dir, "objects.tsv"))}


def lesson_pictures(project_dir, media_dir, expander, tools, fonts):
    """The picture card, the plain object and the letter card of every lesson word."""
    templates = cards.Templates(expander.art_dir)
    art = artworks(media_dir)
    items = []
    for index, record in enumerate(lesson_words(project_dir)):
        slug, letter = record["slug"], record["letter"]
        if slug not in art:
            raise ValueError(f"objects.tsv has no artwork for '{slug}'")
        card = expander.document(templates.word_card(record["word"], art[slug], index), slug, 590, 880)
        items.append(pictures.RasterItem("development/" + record["image"], card, 590, 880, tools, fonts))
        plain = expander.document(templates.plain_object(art[slug], 1000), slug, 1000, 1000)
        items.append(pictures.RasterItem(f"development/images/words-plain/{slug}.webp", plain, 1000, 1000,
                                         tools, fonts))
        letter_card = expander.document(templates.letter_card(letter), letter, 295, 440)
        items.append(pictures.RasterItem("development/" + record["character_image"], letter_card, 295, 440,
                                         tools, fonts))
    return items


def fixed_pictures(media_dir, expander, tools, fonts):
    """The pictures of pictures.tsv: drawings at a size, SVG drawings as they are, the QR picture."""
    items = []
    path = os.path.join(media_dir, "pictures.tsv")
    for number, row in read_table(path):
        out, size, source = row
        out = "development/" + out
        if source.startswith("qr:"):
            items.append(pictures.QrItem(out, source[3:], tools))
            continue
        drawing = os.path.join(expander.art_dir, source)
        with open(drawing, encoding="utf-8") as handle:
            text = handle.read()
        if out.endswith(".svg"):
            view_box, body = svg.split_root(text, drawing)
            document = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{view_box}">'
                        f"{expander.expand_body(body)}</svg>\n")
            items.append(pictures.SvgItem(out, document, tools))
            continue
        width, height = (int(v) for v in size.split("x"))
        items.append(pictures.RasterItem(out, expander.document(text, drawing, width, height),
                                         width, height, tools, fonts))
    return items


def plan(project_dir, media_dir, tools):
    """Returns {producer module: [items]}; every item has out (path under www/), key and ext."""
    groups = {
        speech: recordings(media_dir, tools),
        sounds: bells(media_dir, tools),
        files: fonts(project_dir, tools) + notes(media_dir, tools),
    }
    expander = svg.Expander(project_dir, os.path.join(media_dir, "art"))
    fonts_used = pictures.font_digests()
    groups[pictures] = (lesson_pictures(project_dir, media_dir, expander, tools, fonts_used)
                        + fixed_pictures(media_dir, expander, tools, fonts_used))
    moved = [it for it in groups[speech] if not isinstance(it, speech.SpeechItem)]
    groups[speech] = [it for it in groups[speech] if isinstance(it, speech.SpeechItem)]
    groups[sounds] += moved
    return groups
