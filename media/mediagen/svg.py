"""Expands the drawings' include elements into one self-contained SVG document.

  <emoji code="1f333" x="10" y="20" size="300"/>          a Twemoji picture, square
  <include src="people/vel-tanor-wai.svg" x=".." y=".." width=".." height=".."/>  one of our drawings

Both become nested <svg> elements with the source's own view box, so the result depends only on
the text of the sources (which is what the cache hashes).
"""
import os
import re

EMOJI_DIR = os.path.join("node_modules", "@twemoji", "svg")
ELEMENT = re.compile(r"<(emoji|include)\b([^>]*?)/>", re.S)
ATTRIBUTE = re.compile(r'([\w:-]+)="([^"]*)"')
ROOT = re.compile(r"<svg\b([^>]*)>(.*)</svg>\s*$", re.S)


class DrawingError(ValueError):
    pass


def split_root(text, origin):
    match = ROOT.search(text)
    if not match:
        raise DrawingError(f"{origin}: no <svg> root element")
    attributes = dict(ATTRIBUTE.findall(match.group(1)))
    if "viewBox" not in attributes:
        raise DrawingError(f"{origin}: the root element has no viewBox")
    return attributes["viewBox"], match.group(2)


class Expander:
    def __init__(self, project_dir, art_dir):
        self.emoji_dir = os.path.join(project_dir, EMOJI_DIR)
        self.art_dir = art_dir
        self.sources = {}
        self.used_emoji = set()

    def read(self, path):
        if path not in self.sources:
            with open(path, encoding="utf-8") as handle:
                self.sources[path] = handle.read()
        return self.sources[path]

    def nested(self, path, attributes, depth):
        if depth > 8:
            raise DrawingError(f"{path}: includes nest too deeply")
        view_box, body = split_root(self.read(path), path)
        body = self.expand_body(body, depth + 1)
        place = " ".join(f'{name}="{attributes[name]}"' for name in ("x", "y", "width", "height")
                         if name in attributes)
        extra = " ".join(f'{name}="{value}"' for name, value in attributes.items()
                         if name in ("transform", "opacity", "preserveAspectRatio"))
        group = f"<svg {place} viewBox=\"{view_box}\" overflow=\"visible\">{body}</svg>"
        return f"<g {extra}>{group}</g>" if extra else group

    def expand_body(self, body, depth=0):
        def replace(match):
            kind = match.group(1)
            attributes = dict(ATTRIBUTE.findall(match.group(2)))
            if kind == "emoji":
                code = attributes.pop("code")
                size = attributes.pop("size", None)
                if size is not None:
                    attributes["width"] = attributes["height"] = size
                self.used_emoji.add(code)
                return self.nested(os.path.join(self.emoji_dir, code + ".svg"), attributes, depth)
            return self.nested(os.path.join(self.art_dir, attributes.pop("src")), attributes, depth)

        return ELEMENT.sub(replace, body)

    def document(self, text, origin, width, height):
        """A complete SVG of width x height pixels from a drawing's text."""
        view_box, body = split_root(text, origin)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="{view_box}" preserveAspectRatio="none">{self.expand_body(body)}</svg>\n')
