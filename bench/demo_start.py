#!/usr/bin/env python3
"""How long ./demo.sh takes on a fresh clone to reach the name prompt,
against building the three programs alone in another fresh clone.

Both start from `git clone` of this repository's committed HEAD, so nothing
of an earlier build helps either side. The baseline is what any build of the
door must do: configure, then build lumadex, lumacmd and lumalist. The demo
is ./demo.sh in a real terminal (tmux), timed from its start until the
door asks for the caller's name. The two are run by turns (the machine may
be busy), and the ratio of the medians must stay at or below the target:
the demo builds nothing it does not run.

  bench/demo_start.py [--runs N] [--target RATIO]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tmuxdrive import SOURCE, Terminal  # noqa: E402

PROGRAMS = ["lumadex", "lumacmd", "lumalist"]
NAME_PROMPT = "Please enter your full name:"


def fresh_clone(parent, name):
    where = os.path.join(parent, name)
    subprocess.run(["git", "clone", "-q", SOURCE, where], check=True)
    return where


def time_programs(clone):
    start = time.monotonic()
    subprocess.run(["cmake", "-S", clone, "-B", os.path.join(clone, "build"), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(clone, "build"), "-j%d" % os.cpu_count(),
                    "--target"] + PROGRAMS, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def time_demo(clone, timeout):
    start = time.monotonic()
    term = Terminal("./demo.sh", clone)
    try:
        term.wait_for(NAME_PROMPT, timeout)
        return time.monotonic() - start
    finally:
        term.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=2)
    ap.add_argument("--target", type=float, default=1.5)
    ap.add_argument("--timeout", type=float, default=1800.0, help="seconds one demo may take")
    args = ap.parse_args()
    parent = tempfile.mkdtemp(prefix="luma-demo-start-")
    programs, demo = [], []
    try:
        for run in range(args.runs):
            programs.append(time_programs(fresh_clone(parent, "programs%d" % run)))
            print("  run %d: three programs built in %.1f s" % (run + 1, programs[-1]), flush=True)
            demo.append(time_demo(fresh_clone(parent, "demo%d" % run), args.timeout))
            print("  run %d: ./demo.sh at the name prompt in %.1f s" % (run + 1, demo[-1]), flush=True)
    finally:
        shutil.rmtree(parent, ignore_errors=True)
    ratio = statistics.median(demo) / statistics.median(programs)
    ok = ratio <= args.target
    print("demo start: %.1f s against %.1f s for the three programs = %.2f (target <= %.2f) %s"
          % (statistics.median(demo), statistics.median(programs), ratio, args.target,
             "ok" if ok else "MISSED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
