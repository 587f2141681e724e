"""How many jobs the generator runs at once: no more than the build may use."""
import os
import re


def job_count(environ=None, allowed_cpus=None):
    """The CPUs this process may run on (taskset, a container's CPU set), fewer when the build
    says how many jobs it runs: make's -jN in MAKEFLAGS, or CMAKE_BUILD_PARALLEL_LEVEL, which
    `cmake --build` follows. A bare -j (no limit) or an unreadable level leaves the CPUs."""
    environ = os.environ if environ is None else environ
    allowed_cpus = os.sched_getaffinity(0) if allowed_cpus is None else allowed_cpus
    limits = [len(allowed_cpus)]
    make_jobs = re.search(r"(?:^|\s)-j(\d+)(?:\s|$)", environ.get("MAKEFLAGS", ""))
    if make_jobs:
        limits.append(int(make_jobs.group(1)))
    level = environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "").strip()
    if level.isdigit():
        limits.append(int(level))
    return max(1, min(limits))
