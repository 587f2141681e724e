"""Files taken from installed packages or from media/: the fonts and plain copies."""
import os
import shutil

from .cache import content_key, file_digest, move_into_cache
from .tools import run

RECIPE = "files-1"


class CopyItem:
    def __init__(self, out, source, tools):
        self.out = out
        self.source = source
        self.ext = os.path.splitext(out)[1]
        self.key = content_key(RECIPE, "copy", file_digest(source))

    def render(self, scratch):
        dest = os.path.join(scratch, "copy" + self.ext)
        shutil.copyfile(self.source, dest)
        return dest


class Woff2CompressItem:
    """A TrueType font compressed to WOFF2 (woff2_compress is deterministic)."""
    ext = ".woff2"

    def __init__(self, out, source, tools):
        self.out = out
        self.source = source
        self.key = content_key(RECIPE, tools, "woff2-compress", file_digest(source))

    def render(self, scratch):
        ttf = os.path.join(scratch, "font.ttf")
        shutil.copyfile(self.source, ttf)
        run(["woff2_compress", ttf])
        return os.path.join(scratch, "font.woff2")


class Woff2DecompressItem:
    """A WOFF2 font unpacked to TrueType."""
    ext = ".ttf"

    def __init__(self, out, source, tools):
        self.out = out
        self.source = source
        self.key = content_key(RECIPE, tools, "woff2-decompress", file_digest(source))

    def render(self, scratch):
        packed = os.path.join(scratch, "font.woff2")
        shutil.copyfile(self.source, packed)
        run(["woff2_decompress", packed])
        return os.path.join(scratch, "font.ttf")


def produce(items, cache, jobs):
    for item in items:
        scratch = cache.scratch()
        try:
            move_into_cache(item.render(scratch), cache.path(item.key, item.ext))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
