#!/usr/bin/env python3
"""How many jobs the media generator runs at once: the CPUs the process may use, fewer when the
build says it runs fewer jobs.

usage: jobs_test.py MEDIA-FOLDER-OF-THE-SOURCES
"""
import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
MEDIA = os.path.abspath(sys.argv.pop(1))
sys.path.insert(0, MEDIA)
from mediagen.jobs import job_count  # noqa: E402

FIVE_CPUS = {4, 5, 6, 7, 8}


class JobCount(unittest.TestCase):
    def test_the_build_and_the_allowed_cpus(self):
        cases = [  # (environment, expected jobs on five allowed CPUs)
            ({}, 5),
            ({"MAKEFLAGS": "-j3 --jobserver-auth=3,4"}, 3),
            ({"MAKEFLAGS": "ks -j2 --jobserver-auth=fifo:/tmp/GMfifo1"}, 2),
            ({"MAKEFLAGS": " -j12 --jobserver-auth=3,4"}, 5),
            ({"MAKEFLAGS": "-j --jobserver-auth=3,4"}, 5),
            ({"MAKEFLAGS": "--no-print-directory"}, 5),
            ({"CMAKE_BUILD_PARALLEL_LEVEL": "2"}, 2),
            ({"CMAKE_BUILD_PARALLEL_LEVEL": "40"}, 5),
            ({"CMAKE_BUILD_PARALLEL_LEVEL": ""}, 5),
            ({"CMAKE_BUILD_PARALLEL_LEVEL": "many"}, 5),
            ({"CMAKE_BUILD_PARALLEL_LEVEL": "4", "MAKEFLAGS": "-j3"}, 3),
        ]
        for environ, expected in cases:
            with self.subTest(environ=environ):
                self.assertEqual(job_count(environ, FIVE_CPUS), expected)

    def test_one_cpu_allowed_is_one_job(self):
        self.assertEqual(job_count({}, {0}), 1)

    def test_the_generator_follows_the_process_affinity(self):
        """The generator's own default, read in a process that may use one CPU only."""
        cpu = min(os.sched_getaffinity(0))
        probe = ("import sys; sys.dont_write_bytecode = True; sys.path.insert(0, sys.argv[1]); "
                 "from mediagen.jobs import job_count; print(job_count())")
        environ = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "CMAKE_BUILD_PARALLEL_LEVEL")}
        jobs = subprocess.run([sys.executable, "-c", probe, MEDIA], env=environ, check=True, text=True,
                              capture_output=True, preexec_fn=lambda: os.sched_setaffinity(0, {cpu})).stdout
        self.assertEqual(jobs.strip(), "1")


if __name__ == "__main__":
    unittest.main()
