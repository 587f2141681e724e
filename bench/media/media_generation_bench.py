#!/usr/bin/env python3
"""Times the media generator: a full generation from an empty cache, then a run with nothing changed.

usage: media_generation_bench.py [--cores N] [--keep DIR] [--against MEDIA_DIR]

--cores N pins the generator to N processors (taskset) and gives it N jobs, to stand in for a
smaller machine such as CI's two cores. Goals: full generation under 600 s on 2 cores, a run with
nothing changed under 5 s. The fresh outputs are also compared with the build's (MEDIA_DIR, its
generated/media), which shows that two generations give byte-identical media.
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(HERE))
GENERATOR = os.path.join(PROJECT, "media", "generate.py")
FULL_GOAL, UNCHANGED_GOAL = 600.0, 5.0


def timed_run(command):
    started = time.monotonic()
    subprocess.run(command, check=True)
    return time.monotonic() - started


def compare_with_build(site, against):
    same = different = missing = 0
    for root, _, names in os.walk(site):
        for name in names:
            fresh = os.path.join(root, name)
            built = os.path.join(against, os.path.relpath(fresh, site))
            if not os.path.exists(built):
                missing += 1
            elif filecmp.cmp(fresh, built, shallow=False):
                same += 1
            else:
                different += 1
                print(f"  differs: {os.path.relpath(fresh, site)}")
    return same, different, missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cores", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--keep", help="use this folder for the cache and site and keep it")
    parser.add_argument("--against", default=os.path.join(PROJECT, "build", "generated", "media"),
                        help="the build's generated media to compare with")
    args = parser.parse_args()
    scratch = args.keep or tempfile.mkdtemp(prefix="media-bench-")
    try:
        site, cache = os.path.join(scratch, "site"), os.path.join(scratch, "cache")
        shutil.rmtree(site, ignore_errors=True)
        shutil.rmtree(cache, ignore_errors=True)
        pin = ["taskset", "-c", f"0-{args.cores - 1}"] if shutil.which("taskset") else []
        command = [*pin, sys.executable, GENERATOR, "--quiet", "--site", site, "--cache", cache,
                   "--jobs", str(args.cores)]
        full = timed_run(command)
        unchanged = timed_run(command)
        same, different, missing = compare_with_build(site, args.against)
        print(f"media generation on {args.cores} cores:")
        print(f"  full generation from nothing: {full:7.1f} s (goal < {FULL_GOAL:.0f} s)")
        print(f"  run with nothing changed:     {unchanged:7.1f} s (goal < {UNCHANGED_GOAL:.0f} s)")
        print(f"  against the build's: {same} identical, {different} different, {missing} not in the build's")
        ok = full < FULL_GOAL and unchanged < UNCHANGED_GOAL and different == 0
        return 0 if ok else 1
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
