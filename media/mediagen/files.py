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


class FontConversionItem:
    """A font converted by one of the woff2 tools (both deterministic), which write their output
    beside their input under the other extension."""

    def __init__(self, out, source, tool, tools):
        self.out = out
        self.source = source
        self.tool = tool
        self.ext = os.path.splitext(out)[1]
        self.key = content_key(RECIPE, tools, tool, file_digest(source))

    def render(self, scratch):
        packed = os.path.join(scratch, "font" + os.path.splitext(self.source)[1])
        shutil.copyfile(self.source, packed)
        run([self.tool, packed])
        return os.path.join(scratch, "font" + self.ext)


def produce(items, cache, jobs):
    for item in items:
        scratch = cache.scratch()
        try:
            move_into_cache(item.render(scratch), cache.path(item.key, item.ext))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
