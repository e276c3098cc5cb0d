#!/usr/bin/env python3
"""What spies cost the door: a headless door (LUMADEX_DISPLAY=none) on a
listen: line sends VALLEY.ANS to a loopback socket caller at 2400 bps (no
per-character pause, so the door runs flat out), timed from the key that
starts it to the end prompt (20 times a run), with the door's CPU time:

  - no spy connected (the socket published, nobody on it);
  - two spies that read every frame;
  - one spy that is stopped (connected, never reads: frames are dropped).

Compare the ratios to the first line. Then the door's CPU over 5 s idling at
the menu with a reading spy attached (the status line's clock changes once a
second, so about one frame a second goes out).

  bench/spy_bench.py [--runs 3]
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from remote_door import DEMO, MENU, binary, cpu_seconds, demo_names, door_sys, free_port  # noqa: E402
from caller_stream import read_until  # noqa: E402

LEGEND = b"=Slide Show"
END = b"to continue"
PICTURES_PER_RUN = 20
WELCOME_END = b"Pick an area, page through its list"


class HeadlessDoor:
    def __init__(self, runtime):
        self.dir = tempfile.mkdtemp(prefix="luma-spybench-")
        for name in demo_names():
            if name != "Lanthorn.Ctl":
                os.symlink(os.path.join(DEMO, name), os.path.join(self.dir, name))
        port = free_port()
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\n"
                    "IDLETIME 300\nCOMDEVICE listen:127.0.0.1:%d\n" % port)
        with open(os.path.join(self.dir, "DOOR.SYS"), "w") as f:
            f.write(door_sys(2400))
        env = dict(os.environ, LUMADEX_DISPLAY="none", XDG_RUNTIME_DIR=runtime)
        self.proc = subprocess.Popen([binary("lumadex"), "1"], cwd=self.dir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        end = time.monotonic() + 20
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.05)
        self.received = bytearray()
        # named for the node and the node folder (its device and inode)
        st = os.stat(self.dir)
        self.socket_path = os.path.join(runtime, "lumadex", "node1-%x-%x.sock" % (st.st_dev, st.st_ino))

    def read_until(self, marker, timeout=60.0):
        return read_until(self.sock, self.received, marker, timeout)

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        self.sock.close()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class Spy:
    """A spy's socket: reading every frame in a thread, or never."""

    def __init__(self, path, reads):
        end = time.monotonic() + 10
        while not os.path.exists(path):
            if time.monotonic() > end:
                raise AssertionError("no socket at %s" % path)
            time.sleep(0.05)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.sock.connect(path)
        self.frames = 0
        self.stop = False
        if reads:
            self.thread = threading.Thread(target=self.drain, daemon=True)
            self.thread.start()

    def drain(self):
        self.sock.settimeout(0.2)
        while not self.stop:
            try:
                if not self.sock.recv(16384):
                    return
                self.frames += 1
            except socket.timeout:
                continue
            except OSError:
                return

    def close(self):
        self.stop = True
        self.sock.close()


def picture_run(kind):
    runtime = tempfile.mkdtemp(prefix="luma-spybench-rt-")
    door = HeadlessDoor(runtime)
    spies = []
    try:
        door.read_until(WELCOME_END)
        door.send(b"\r")
        door.read_until(MENU)
        if kind == "two reading spies":
            spies = [Spy(door.socket_path, True), Spy(door.socket_path, True)]
        elif kind == "one stopped spy":
            spies = [Spy(door.socket_path, False)]
        door.send(b"1\r")
        door.read_until(LEGEND)
        time.sleep(0.2)
        door.send(b"d")
        time.sleep(0.5)
        sent, secs, cpu = 0, 0.0, 0.0
        for _ in range(PICTURES_PER_RUN):
            c0 = cpu_seconds(door.proc.pid)
            t0 = time.monotonic()
            door.send(b"\r")
            sent += len(door.read_until(END))
            secs += time.monotonic() - t0
            cpu += cpu_seconds(door.proc.pid) - c0
            door.send(b"\r")
            door.read_until(LEGEND)
        frames = sum(s.frames for s in spies)
        door.send(b"q")
        door.read_until(MENU)
        door.send(b"q\r")
        return sent, secs, cpu, frames
    finally:
        for s in spies:
            s.close()
        door.close()
        shutil.rmtree(runtime, ignore_errors=True)


def idle_cpu():
    runtime = tempfile.mkdtemp(prefix="luma-spybench-rt-")
    door = HeadlessDoor(runtime)
    spy = None
    try:
        door.read_until(WELCOME_END)
        door.send(b"\r")
        door.read_until(MENU)
        spy = Spy(door.socket_path, True)
        time.sleep(1)
        f0, c0 = spy.frames, cpu_seconds(door.proc.pid)
        time.sleep(5)
        f1, c1 = spy.frames, cpu_seconds(door.proc.pid)
        door.send(b"q\r")
        return (c1 - c0) / 5, (f1 - f0) / 5
    finally:
        if spy:
            spy.close()
        door.close()
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    print("VALLEY.ANS %d times to a headless door's caller at 2400 bps; best of %d runs"
          % (PICTURES_PER_RUN, args.runs))
    base = None
    for kind in ("no spy", "two reading spies", "one stopped spy"):
        best = None
        for _ in range(args.runs):
            r = picture_run(kind)
            if best is None or r[0] / r[1] > best[0] / best[1]:
                best = r
        sent, secs, cpu, frames = best
        rate = sent / secs
        base = base or rate
        print("%-18s %10.0f bytes/s  ratio %.3f  door CPU %.3f s  frames read by spies %d"
              % (kind + ":", rate, rate / base, cpu, frames))
    cpu, fps = idle_cpu()
    print("idle at the menu with a reading spy: door CPU %.2f%% of a core, %.1f frames/s" % (cpu * 100, fps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
