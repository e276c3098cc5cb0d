#!/usr/bin/env python3
"""CPU time of a door that waits at a prompt, over 10 seconds.

Starts the door in local mode over the demo BBS in a real terminal (tmux),
waits for the area menu, then reads the process's user and system time from
/proc before and after 10 idle seconds. The door must sleep in poll() while
it waits: below 1% of one core passes.

  bench/idle_cpu.py [--seconds N] [--limit PERCENT]
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tmuxdrive import SOURCE, Terminal, binary, demo_names  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--limit", type=float, default=1.0, help="percent of one core")
    args = ap.parse_args()
    # A node folder of its own (links into demo/): the door takes a lock on
    # its folder, and the tests in demo/ itself may run at the same time.
    demo = os.path.join(SOURCE, "demo")
    node = tempfile.mkdtemp(prefix="luma-idle-")
    for name in demo_names(demo):
        os.symlink(os.path.join(demo, name), os.path.join(node, name))
    term = Terminal(binary("lumadex") + " /S", node)
    try:
        term.past_welcome()
        term.wait_for("Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?")
        pid = term.program_pid()
        before, t0 = cpu_seconds(pid), time.monotonic()
        time.sleep(args.seconds)
        after, t1 = cpu_seconds(pid), time.monotonic()
        percent = 100.0 * (after - before) / (t1 - t0)
        print("idle at the area menu: %.3f s CPU in %.1f s wall = %.2f%% of one core (limit %.1f%%)"
              % (after - before, t1 - t0, percent, args.limit))
        term.type("q")
        term.send("Enter")
        term.exit_code()
        return 0 if percent < args.limit else 1
    finally:
        term.close()
        shutil.rmtree(node, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
