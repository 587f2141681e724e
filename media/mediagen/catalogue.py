"""The plan: every file the generator makes, read from the manifests in media/."""
import os

from . import files, sounds, speech

NODE_MODULES = "node_modules"
ANDIKA = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"
FREDOKA = "@fontsource/fredoka/files/fredoka-latin-600-normal.woff2"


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


def recordings(media_dir, tools):
    items = []
    path = os.path.join(media_dir, "recordings.tsv")
    for number, row in read_table(path):
        if len(row) < 3:
            raise ValueError(f"{path}:{number}: expected path, speaker and text")
        out, speaker, text = row[:3]
        extra = options(row[3:])
        if speaker == "effect":
            if text != "cough":
                raise ValueError(f"{path}:{number}: unknown effect '{text}'")
            items.append(sounds.CoughItem("development/" + out, tools))
            continue
        length = float(extra["length"]) if "length" in extra else None
        items.append(speech.SpeechItem("development/" + out, speaker, text, length, tools))
    return items


def bells(media_dir, tools):
    items = []
    for _, row in read_table(os.path.join(media_dir, "bells.tsv")):
        out, length, ring, notes = row
        parsed = [tuple(float(v) for v in note.split(":")) for note in notes.split(",")]
        items.append(sounds.BellItem("development/" + out, float(length), float(ring), parsed, tools))
    return items


def fonts(project_dir, tools):
    return [
        files.Woff2CompressItem("fonts/Andika-Regular.woff2", ANDIKA, tools),
        files.Woff2DecompressItem("development/fonts/Fredoka-SemiBold.ttf",
                                  os.path.join(project_dir, NODE_MODULES, FREDOKA), tools),
    ]


def notes(media_dir, tools):
    folder = os.path.join(media_dir, "notes")
    return [files.CopyItem("development/audio/learner/" + name, os.path.join(folder, name), tools)
            for name in sorted(os.listdir(folder))]


def plan(project_dir, media_dir, tools):
    """Returns {producer module: [items]}; every item has out (path under www/), key and ext."""
    groups = {
        speech: recordings(media_dir, tools),
        sounds: bells(media_dir, tools),
        files: fonts(project_dir, tools) + notes(media_dir, tools),
    }
    moved = [it for it in groups[speech] if not isinstance(it, speech.SpeechItem)]
    groups[speech] = [it for it in groups[speech] if isinstance(it, speech.SpeechItem)]
    groups[sounds] += moved
    return groups
