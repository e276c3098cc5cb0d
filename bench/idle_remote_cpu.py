#!/usr/bin/env python3
"""CPU time of a door that waits at its menu for a remote caller, over 10 s.

The door runs in caller mode on a listen: line with a connected socket
client that sends nothing; its user and system time are read from /proc
before and after the idle seconds. The waiting loop must sleep in poll()
(the status clock still ticks once a second): below 1% of one core passes.

  bench/idle_remote_cpu.py [--seconds N] [--limit PERCENT]
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from remote_door import MENU, RemoteDoor, cpu_seconds  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--limit", type=float, default=1.0, help="percent of one core")
    args = ap.parse_args()
    door = RemoteDoor()
    try:
        door.read_until(MENU)
        before, t0 = cpu_seconds(door.pid), time.monotonic()
        time.sleep(args.seconds)
        after, t1 = cpu_seconds(door.pid), time.monotonic()
        percent = 100.0 * (after - before) / (t1 - t0)
        print("remote caller idle at the area menu: %.3f s CPU in %.1f s wall = %.2f%% of one core"
              " (limit %.1f%%)" % (after - before, t1 - t0, percent, args.limit))
        door.send(b"q\r")
        door.term.exit_code()
        return 0 if percent < args.limit else 1
    finally:
        door.close()


if __name__ == "__main__":
    sys.exit(main())
