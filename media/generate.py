#!/usr/bin/env python3
"""Generates the course's recordings, pictures and fonts into a folder laid out as www/.

Every output is cached under the hash of its inputs (texts, voice recipe, tool versions, source
files), so only changed items are rebuilt; outputs are copied into the site only when they differ,
and files in the generated folders that the plan no longer names are removed.
"""
import argparse
import fcntl
import fnmatch
import os
import shutil
import sys
import time

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mediagen import cache as cachemod  # noqa: E402
from mediagen import catalogue  # noqa: E402
from mediagen.jobs import job_count  # noqa: E402
from mediagen.tools import ToolError  # noqa: E402

# The folders this generator owns inside its output folder.
GENERATED_FOLDERS = ["development/audio", "development/images", "development/icons",
                     "development/fonts", "fonts"]


# How the log names the outputs of each producer module: one, and more than one.
WHAT_PRODUCERS_MAKE = {"speech": ("synthesised recording", "synthesised recordings"),
                       "sounds": ("bell or other recording", "bells and other recordings"),
                       "pictures": ("picture", "pictures"), "files": ("font or note", "fonts and notes")}


REQUIRED_TOOLS = ["festival", "hts_engine", "sox", "lame", "rsvg-convert", "cwebp", "qrencode", "optipng",
                  "woff2_compress", "woff2_decompress", "dpkg-query"]
REQUIRED_NODE_PACKAGES = ["@twemoji/svg", "@fontsource/fredoka", "@fontsource/noto-sans-thai-looped"]


def check_prerequisites(project):
    """Names what is missing at once, instead of failing halfway through a generation."""
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    missing += [f"npm package {name}" for name in REQUIRED_NODE_PACKAGES
                if not os.path.isdir(os.path.join(project, "node_modules", name))]
    if missing:
        raise SystemExit("media: missing " + ", ".join(missing) + " (scripts/setup installs them)")


def publish(items, cache, site):
    changed = 0
    for item in items:
        with open(cache.path(item.key, item.ext), "rb") as handle:
            data = handle.read()
        dest = os.path.join(site, item.out)
        if os.path.exists(dest):
            with open(dest, "rb") as handle:
                if handle.read() == data:
                    continue
        cachemod.write_atomically(dest, data)
        changed += 1
    return changed


def remove_stale(items, site):
    wanted = {os.path.normpath(os.path.join(site, item.out)) for item in items}
    removed = 0
    for folder in GENERATED_FOLDERS:
        root = os.path.join(site, folder)
        for dirpath, dirnames, filenames in os.walk(root, topdown=False):
            for name in filenames:
                path = os.path.normpath(os.path.join(dirpath, name))
                if path not in wanted:
                    os.unlink(path)
                    removed += 1
            if dirpath != root and not os.listdir(dirpath):
                os.rmdir(dirpath)
    return removed


def write_stamp(items, stamp):
    """The stamp changes exactly when an output changes, so dependants rebuild only then."""
    listing = "".join(f"{item.key}  {item.out}\n" for item in sorted(items, key=lambda it: it.out))
    if os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as handle:
            if handle.read() == listing:
                return
    cachemod.write_atomically(stamp, listing.encode("utf-8"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    project = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    # Nothing is written into the source tree: the build passes its own folders.
    parser.add_argument("--site", required=True,
                        help="output folder, laid out as www/ (the build's generated/media)")
    parser.add_argument("--cache", required=True, help="cache folder, may be shared by build folders")
    parser.add_argument("--jobs", type=int, default=job_count(),
                        help="jobs at once; by default the CPUs the process may use, "
                             "no more than the build's own -j where it is known")
    parser.add_argument("--stamp", help="file listing every output with its input hash")
    parser.add_argument("--only", action="append", metavar="GLOB",
                        help="make only the outputs whose path under www/ matches (repeatable); "
                             "leaves every other file alone")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()

    started = time.monotonic()
    check_prerequisites(project)
    cache = cachemod.Cache(args.cache)
    # One generator at a time per cache: the gcc and the clang build may run together.
    with open(os.path.join(args.cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        tools = cachemod.tool_versions()
        groups = catalogue.plan(project, here, tools)
        outs = [item.out for items in groups.values() for item in items]
        if len(set(outs)) != len(outs):
            raise SystemExit("media: the manifests name a path twice")
        if args.only:
            groups = {producer: [item for item in items if any(fnmatch.fnmatchcase(item.out, g) for g in args.only)]
                      for producer, items in groups.items()}
        everything = [item for items in groups.values() for item in items]
        built = 0
        for producer, items in groups.items():
            missing = [item for item in items if not cache.has(item.key, item.ext)]
            if missing:
                if not args.quiet:
                    one, more = WHAT_PRODUCERS_MAKE[producer.__name__.split('.')[-1]]
                    print(f"media: generating {len(missing)} {one if len(missing) == 1 else more}", flush=True)
                producer.produce(missing, cache, args.jobs)
                built += len(missing)
        changed = publish(everything, cache, args.site)
        removed = 0 if args.only else remove_stale(everything, args.site)
        if args.stamp and not args.only:
            write_stamp(everything, args.stamp)
    if not args.quiet:
        print(f"media: {len(everything)} files, {built} generated, {changed} updated, {removed} removed "
              f"in {time.monotonic() - started:.1f} s", flush=True)


if __name__ == "__main__":
    try:
        main()
    except (ToolError, ValueError, OSError) as error:
        sys.exit(f"media: {error}")
