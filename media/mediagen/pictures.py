"""Pictures: SVG drawings rendered by librsvg, encoded as WebP by cwebp (or kept as PNG/SVG)."""
import os
import shutil
from concurrent.futures import ThreadPoolExecutor

from .cache import content_key, file_digest, move_into_cache
from .tools import run

RECIPE = "pictures-2"
FONT_DIR = "/usr/share/fonts/truetype/andika"
CWEBP_ARGS = ["cwebp", "-quiet", "-q", "85", "-m", "4", "-alpha_q", "100", "-metadata", "none"]
OPTIPNG_ARGS = ["optipng", "-quiet", "-o2", "-nc", "-nb", "-strip", "all"]


def font_digests():
    return sorted((name, file_digest(os.path.join(FONT_DIR, name))) for name in os.listdir(FONT_DIR))


class RasterItem:
    """An SVG document rendered at its own pixel size, saved as WebP or PNG."""

    def __init__(self, out, svg, width, height, tools, fonts):
        self.out = out
        self.svg = svg
        self.width = width
        self.height = height
        self.ext = os.path.splitext(out)[1]
        self.key = content_key(RECIPE, tools, fonts, svg, width, height, self.ext, CWEBP_ARGS, OPTIPNG_ARGS)

    def render(self, scratch, env):
        source = os.path.join(scratch, "picture.svg")
        with open(source, "w", encoding="utf-8") as handle:
            handle.write(self.svg)
        png = os.path.join(scratch, "picture.png")
        run(["rsvg-convert", "-w", str(self.width), "-h", str(self.height), "-o", png, source], env=env)
        if self.ext == ".png":
            run([*OPTIPNG_ARGS, png])
            return png
        webp = os.path.join(scratch, "picture.webp")
        run([*CWEBP_ARGS, png, "-o", webp])
        return webp


class SvgItem:
    """A drawing published as SVG itself (the flags), includes expanded."""
    ext = ".svg"

    def __init__(self, out, svg, tools):
        self.out = out
        self.svg = svg
        self.key = content_key(RECIPE, "svg", svg)

    def render(self, scratch, env):
        path = os.path.join(scratch, "picture.svg")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(self.svg)
        return path


class QrItem:
    """The QR picture of the product's web address: version 3, level M, 10 px modules, 2 modules of margin."""
    ext = ".png"

    def __init__(self, out, text, tools):
        self.out = out
        self.text = text
        self.key = content_key(RECIPE, tools, "qr", text, OPTIPNG_ARGS)

    def render(self, scratch, env):
        png = os.path.join(scratch, "qr.png")
        run(["qrencode", "-l", "M", "-v", "3", "-m", "2", "-s", "10", "-o", png, self.text])
        run([*OPTIPNG_ARGS, png])
        return png


def fontconfig_env(cache):
    """rsvg-convert sees only our fonts, through a private fontconfig file and cache."""
    folder = os.path.join(cache.root, "fontconfig")
    os.makedirs(folder, exist_ok=True)
    conf = os.path.join(folder, "fonts.conf")
    text = (f'<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
            f"  <dir>{FONT_DIR}</dir>\n  <cachedir>{os.path.join(folder, 'cache')}</cachedir>\n"
            f"</fontconfig>\n")
    if not os.path.exists(conf) or open(conf, encoding="utf-8").read() != text:
        with open(conf, "w", encoding="utf-8") as handle:
            handle.write(text)
    env = dict(os.environ)
    env["FONTCONFIG_FILE"] = conf
    return env


def produce_one(item, cache, env):
    scratch = cache.scratch()
    try:
        move_into_cache(item.render(scratch, env), cache.path(item.key, item.ext))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def produce(items, cache, jobs):
    env = fontconfig_env(cache)
    with ThreadPoolExecutor(max(1, jobs)) as pool:
        for future in [pool.submit(produce_one, item, cache, env) for item in items]:
            future.result()
