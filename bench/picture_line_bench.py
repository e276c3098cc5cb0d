#!/usr/bin/env python3
"""Bytes per second of a picture sent to a remote caller over a loopback
socket, against `cat` of the same file into the same kind of socket in the
same run, and the door's write system calls per byte sent.

The door runs in caller mode on a listen: line (tmux holds its local
screen); a socket client picks the picture from the browser and times from
the key that starts it to the end prompt. Below 9600 bps the door sends a
picture without any per-character pause (the speed delays at their
minimum); at 9600 and above it paces every character (shown for contrast).
Write calls come from /proc/PID/io (syscw: the caller's socket and the local
terminal together); with --strace, strace -c splits them by call.

  bench/picture_line_bench.py [--picture VALLEY.ANS] [--runs 3] [--strace]
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from remote_door import DEMO, MENU, RemoteDoor, write_calls  # noqa: E402

LEGEND = b"=Slide Show"
END = b"to continue"
# position in the browser list of demo/ART/COLOR
PICTURES = {"COLORS.ANS": 0, "VALLEY.ANS": 1}


def cat_rate(path):
    """Bytes per second of `cat path` writing into a connected loopback TCP
    socket, read to its end by this process."""
    with socket.socket() as lsock:
        lsock.bind(("127.0.0.1", 0))
        lsock.listen(1)
        out = socket.create_connection(lsock.getsockname())
        peer, _ = lsock.accept()
        t0 = time.monotonic()
        proc = subprocess.Popen(["cat", path], stdout=out.fileno())
        out.close()
        got = 0
        while True:
            data = peer.recv(65536)
            if not data:
                break
            got += len(data)
        t1 = time.monotonic()
        proc.wait()
        peer.close()
    return got, t1 - t0


def strace_start(pid, out):
    if not shutil.which("strace"):
        return None
    proc = subprocess.Popen(["strace", "-c", "-e", "trace=write,sendto,sendmsg", "-p", str(pid), "-o", out],
                            stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # attached
    return proc


def strace_counts(proc, out):
    proc.send_signal(signal.SIGINT)
    proc.wait(timeout=10)
    counts = {}
    with open(out) as f:
        for line in f:
            m = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(write|sendto|sendmsg)\s*$", line)
            if m:
                counts[m.group(2)] = int(m.group(1))
    return counts


def door_rate(rate, picture, use_strace):
    door = RemoteDoor(rate=rate)
    try:
        door.read_until(MENU)
        door.send(b"1\r")
        door.read_until(LEGEND)
        time.sleep(0.2)
        for _ in range(PICTURES[picture]):
            door.send(b"d")
            time.sleep(0.2)
        time.sleep(0.3)
        trace_out = tempfile.mktemp(prefix="luma-strace-")
        tracer = strace_start(door.pid, trace_out) if use_strace else None
        w0 = write_calls(door.pid)
        t0 = time.monotonic()
        door.send(b"\r")
        data = door.read_until(END)
        t1 = time.monotonic()
        w1 = write_calls(door.pid)
        counts = strace_counts(tracer, trace_out) if tracer else None
        door.send(b"\r")
        door.read_until(LEGEND)
        door.send(b"q")
        door.read_until(MENU)
        door.send(b"q\r")
        door.term.exit_code()
        return len(data), t1 - t0, w1 - w0, counts
    finally:
        door.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--picture", default="VALLEY.ANS", choices=sorted(PICTURES))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--strace", action="store_true", help="split the write calls by kind (slows the door)")
    args = ap.parse_args()
    path = os.path.join(DEMO, "ART", "COLOR", args.picture)
    size = os.path.getsize(path)
    print("picture %s, %d bytes; best of %d runs" % (args.picture, size, args.runs))

    cat_best = max((lambda g, t: g / t)(*cat_rate(path)) for _ in range(args.runs))
    print("cat into a loopback socket:        %12.0f bytes/s" % cat_best)
    for rate in (2400, 38400):
        best = None
        for _ in range(args.runs):
            sent, secs, writes, counts = door_rate(rate, args.picture, False)
            if best is None or sent / secs > best[0] / best[1]:
                best = (sent, secs, writes)
        sent, secs, writes = best
        pace = "no pause" if rate < 9600 else "paced"
        print("door at %5d bps (%-8s):        %12.0f bytes/s  ratio to cat %.4f  (%d bytes in %.3f s)"
              % (rate, pace, sent / secs, sent / secs / cat_best, sent, secs))
        print("    write calls (socket + local screen): %d = %.4f per byte sent" % (writes, writes / sent))
        if args.strace:
            sent, secs, writes, counts = door_rate(rate, args.picture, True)
            if counts is not None:
                parts = ", ".join("%s %d (%.4f/byte)" % (k, v, v / sent) for k, v in sorted(counts.items()))
                print("    under strace: %s" % parts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
