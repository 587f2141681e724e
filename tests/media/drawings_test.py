#!/usr/bin/env python3
"""Every lesson word's picture is whole inside its frame: the drawing's own view box, which the word
card and the plain picture fit into their picture area. A drawing may touch its frame, but one that
ends on the frame's edge along a long stretch looks cut off there, as the zebra's head once did at the
right of its emoji.

Each picture of media/objects.tsv is expanded as the generator expands it and rendered by librsvg
with room around its frame, so that what reaches past the frame shows as well.

usage: drawings_test.py PROJECT_DIR
"""
import itertools
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
PROJECT = None

FRAME = 600  # pixels along the frame's longer side
ROOM = 40  # pixels rendered around the frame
# Ink that ends on the frame's edge along more than this share of a side looks cut off there, whether
# the drawing was cut or a straight side of it lies on the frame. A round part that touches the frame
# does so over a few hundredths of a side, feet standing on its floor over a fifth.
LONGEST_EDGE_RUN = 1 / 4
VIEW_BOX = re.compile(r'viewBox="([^"]+)"')


def rgba(png, scratch):
    """(width, RGBA bytes) of a PNG, through the WebP tools, losslessly."""
    webp = os.path.join(scratch, "drawing.webp")
    subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", "-z", "0", png, "-o", webp], check=True)
    data = subprocess.run(["dwebp", "-quiet", "-pam", webp, "-o", "-"], capture_output=True, check=True).stdout
    header, pixels = data.split(b"ENDHDR\n", 1)
    fields = dict(line.split(" ", 1) for line in header.decode("ascii").splitlines()[1:])
    return int(fields["WIDTH"]), pixels


def frame_document(expander, cards, artwork):
    """An SVG of the artwork fitted to its own frame, ROOM pixels of canvas around it; and the frame's size."""
    element = expander.expand_body(cards.artwork_element(artwork, ' x="0" y="0" width="1" height="1"'))
    _, _, box_width, box_height = (float(v) for v in VIEW_BOX.search(element).group(1).split())
    scale = FRAME / max(box_width, box_height)
    width, height = round(box_width * scale), round(box_height * scale)
    element = expander.expand_body(cards.artwork_element(artwork, f' x="0" y="0" width="{width}" height="{height}"'))
    document = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width + 2 * ROOM}" height="{height + 2 * ROOM}" '
                f'viewBox="{-ROOM} {-ROOM} {width + 2 * ROOM} {height + 2 * ROOM}">{element}</svg>\n')
    return document, width, height


def longest_run(flags):
    return max((len(list(run)) for flag, run in itertools.groupby(flags) if flag), default=0)


def edge_runs(alpha, canvas_width, width, height):
    """{side: longest share of the side along which ink ends on the frame's edge}."""
    def at(x, y):
        return alpha[y * canvas_width + x]

    left, top, right, bottom = ROOM, ROOM, ROOM + width - 1, ROOM + height - 1
    # (pixel just inside the frame, pixel two outside it) along each side
    sides = {
        "top": [(at(x, top), at(x, top - 2)) for x in range(left, right + 1)],
        "bottom": [(at(x, bottom), at(x, bottom + 2)) for x in range(left, right + 1)],
        "left": [(at(left, y), at(left - 2, y)) for y in range(top, bottom + 1)],
        "right": [(at(right, y), at(right + 2, y)) for y in range(top, bottom + 1)],
    }
    return {side: longest_run(inside >= 128 and outside < 26 for inside, outside in pairs) / len(pairs)
            for side, pairs in sides.items()}


def cut_sides(artwork):
    """The sides of the artwork's frame that cut it, with the share of the side."""
    from mediagen import cards, svg
    expander = svg.Expander(PROJECT, os.path.join(PROJECT, "media", "art"))
    document, width, height = frame_document(expander, cards, artwork)
    with tempfile.TemporaryDirectory() as scratch:
        source, png = os.path.join(scratch, "drawing.svg"), os.path.join(scratch, "drawing.png")
        with open(source, "w", encoding="utf-8") as handle:
            handle.write(document)
        subprocess.run(["rsvg-convert", "-o", png, source], check=True)
        canvas_width, pixels = rgba(png, scratch)
    runs = edge_runs(pixels[3::4], canvas_width, width, height)
    return {side: round(share, 2) for side, share in runs.items() if share > LONGEST_EDGE_RUN}


class WholeInsideTheFrame(unittest.TestCase):
    def test_no_lesson_picture_is_cut_by_its_frame(self):
        from mediagen import catalogue
        for word, artwork in catalogue.artworks(os.path.join(PROJECT, "media")).items():
            with self.subTest(word=word, artwork=artwork):
                self.assertEqual(cut_sides(artwork), {})

    def test_pictures_cut_by_their_frame_are_found(self):
        # The zebra's head and the minibus, both cut at the right edge; a drawing that only reaches past
        # its frame (the crown over the king's head) is not cut.
        self.assertIn("right", cut_sides("emoji:1f993"))
        self.assertIn("right", cut_sides("emoji:1f690"))
        self.assertEqual(cut_sides("objects/king.svg"), {})


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROJECT = os.path.abspath(sys.argv.pop(1))
    sys.path.insert(0, os.path.join(PROJECT, "media"))
    unittest.main(verbosity=1)
