"""Many callers at once on one machine, as a sysop with many nodes has them:
N doors (each in a folder of its own, headless, on a listen: line on
loopback) and a caller for each, all browsing the demo BBS in a loop for the
same stretch of time: an area of pictures (two pictures viewed, the bar
moved between them) and the archive area (an archive opened, unpacked and
listed, and left). Reports every key's latency (from the key to the last
byte of what it brings: the page, the picture's end prompt, the menu), the
doors' CPU and memory, and whether every caller got every byte of every
picture it viewed. Each caller is a process of its own, so callers do not
wait for one another.

Used by bench/run (one caller alone, then 64); on its own:

  bench/load.py [--callers 64] [--seconds 60]
"""
import argparse
import multiprocessing
import os
import re
import socket
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from picture_wait import process_cpu  # noqa: E402

MENU = b"[Q]uit Lumadex ?"
LEGEND = b"=Slide Show"
END = b"to continue"
CONTENTS = b"Contents of ART.ZIP"
ERASE = re.compile(rb"(?:\x1b\[\d+;\d+H)?\x1b\[2K")
DEMO_ART = os.path.join(os.path.dirname(HERE), "demo", "ART", "COLOR")


def unescaped(data):
    """The door's bytes as the caller's terminal reads them: a telnet line
    doubles every 255."""
    return data.replace(b"\xff\xff", b"\xff")


def picture_bytes(name):
    with open(os.path.join(DEMO_ART, name), "rb") as f:
        data = f.read()
    if data[-128:-121] == b"SAUCE00":
        data = data[:-128]
    return data


class Caller:
    def __init__(self, door):
        self.door = door
        self.latencies = []
        self.views = 0
        self.whole = 0

    def key(self, key, marker, after=None):
        """Sends key, reads until marker (after the text after, when given)
        comes; keeps the time from the key to the marker's last byte."""
        door = self.door
        start = len(door.received)
        t0 = time.monotonic()
        door.send(key)
        end = t0 + 120
        door.sock.settimeout(1)
        while True:
            at = door.received.find(after, start) + len(after) if after else start
            if at >= start and door.received.find(marker, at) >= 0:
                break
            if time.monotonic() > end:
                raise AssertionError("no %r after %r from the door" % (marker, key))
            try:
                data = door.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                raise AssertionError("the door hung up before %r" % marker)
            door.received += data
        self.latencies.append(time.monotonic() - t0)
        return bytes(door.received[start:])

    def view(self, name):
        got = unescaped(self.key(b"\r", END))
        self.views += 1
        # The help line's erase (the cursor put on its row, then the row
        # erased) stands among the picture's bytes where the picture
        # reaches that row.
        want = picture_bytes(name)
        if want in got or any(want in got[:m.start()] + got[m.end():] for m in ERASE.finditer(got)):
            self.whole += 1
        self.key(b"\r", LEGEND)

    def round(self):
        self.door.send(b"1")
        self.key(b"\r", LEGEND)
        self.view("COLORS.ANS")
        self.key(b"d", b"VALLEY.ANS")
        self.view("VALLEY.ANS")
        self.key(b"q", MENU)
        self.door.send(b"4")
        self.key(b"\r", LEGEND)
        self.key(b"\r", LEGEND, after=CONTENTS)
        self.key(b"q", LEGEND)
        self.key(b"q", MENU)


def one_caller(args):
    """One door and its caller for `seconds` from `start` on (a shared
    moment, so every caller browses at the same time)."""
    index, start, seconds = args
    from remote_door import RemoteDoor
    door = RemoteDoor(rate=38400, settings="EMULATEBAUD 0\n", headless=True)
    try:
        if MENU not in door.received:
            door.read_until(MENU)
        caller = Caller(door)
        while time.time() < start:
            time.sleep(0.01)
        cpu0 = process_cpu(door.pid)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            caller.round()
        cpu = process_cpu(door.pid) - cpu0
        with open("/proc/%d/status" % door.pid) as f:
            peak = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
        return {"latencies": caller.latencies, "views": caller.views, "whole": caller.whole, "cpu": cpu,
                "peak_kb": peak, "received": len(door.received)}
    finally:
        door.close()


def run(callers, seconds):
    """Every caller's results together."""
    # Time enough for every door to start before the browsing begins.
    start = time.time() + 5 + callers * 0.25
    with multiprocessing.Pool(callers) as pool:
        results = pool.map(one_caller, [(i, start, seconds) for i in range(callers)])
    latencies = sorted(l for r in results for l in r["latencies"])
    return {
        "callers": callers,
        "keys": len(latencies),
        "median": statistics.median(latencies),
        "p99": latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))],
        "cpu": sum(r["cpu"] for r in results),
        "peak_kb": sum(r["peak_kb"] for r in results),
        "views": sum(r["views"] for r in results),
        "whole": sum(r["whole"] for r in results),
        "seconds": seconds,
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--callers", type=int, default=64)
    ap.add_argument("--seconds", type=float, default=60)
    args = ap.parse_args()
    r = run(args.callers, args.seconds)
    print("%d callers, %d keys in %.0f s: latency median %.1f ms, p99 %.1f ms; doors' CPU %.1f s, "
          "peak memory %d KB in all; %d of %d pictures came whole" % (
              r["callers"], r["keys"], r["seconds"], r["median"] * 1e3, r["p99"] * 1e3, r["cpu"], r["peak_kb"],
              r["whole"], r["views"]))


if __name__ == "__main__":
    main()
