#!/usr/bin/env python3
"""Hostile callers on a plain loopback socket against the door's limits: one
who stops reading what the door sends, one who types without pause and
then hangs up. The door runs in caller mode on a listen: line in tmux; the
BBS is a temporary folder with one area of our own pictures."""
import os
import shlex
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import Terminal, binary  # noqa: E402
from loopback_port import free_port  # noqa: E402
from caller_stream import read_until  # noqa: E402

# With one area the door opens its browser at once.
LEGEND = b"=Slide Show"


def door_sys(minutes=60):
    fields = ["COM1:", "2400", "8", "1", "2400", "Y", "Y", "Y", "Y", "Mallory Hostile", "Here",
              "555-0100", "555-0101", "secret", "100", "5", "01/01/90", str(minutes * 60),
              str(minutes), "GR"]
    return "\r\n".join(fields) + "\r\n"


class Flood:
    """A caller who sends `lead` and then `byte` without end, as fast as the
    line takes it, while reading whatever the door sends (so the door's own
    writes never wait): the two run until the block ends."""

    def __init__(self, door, lead, byte):
        self.door, self.lead, self.chunk = door, lead, byte * 65536
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self._drain), threading.Thread(target=self._flood)]

    def _drain(self):
        self.door.sock.settimeout(0.2)
        while not self.stop.is_set():
            try:
                if not self.door.sock.recv(65536):
                    return
            except socket.timeout:
                continue
            except OSError:
                return

    def _flood(self):
        self.door.sock.settimeout(0.2)
        try:
            self.door.sock.sendall(self.lead)
        except OSError:
            return
        while not self.stop.is_set():
            try:
                self.door.sock.send(self.chunk)
            except socket.timeout:
                continue
            except OSError:
                return

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for t in self.threads:
            t.join()
        return False


def hang_up_with_reset(door):
    """The connection is reset, as a dropped line is: a closing handshake
    would wait in line behind the keys the door has not taken yet."""
    door.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    door.sock.close()


def big_picture():
    """Three megabytes of coloured rows: more than any socket buffers hold."""
    rows = []
    for i in range(40000):
        rows.append("\x1b[1;%dm%s" % (31 + i % 7, ("row %06d " % i) * 7))
    return ("\r\n".join(rows) + "\r\n").encode()


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


class Door:
    """The door on a temporary BBS, and its caller's socket."""

    def __init__(self, idle_seconds, rcvbuf=None):
        self.dir = tempfile.mkdtemp(prefix="luma-limits-")
        area = os.path.join(self.dir, "BIG")
        os.mkdir(area)
        with open(os.path.join(area, "HUGE.ANS"), "wb") as f:
            f.write(big_picture())
        with open(os.path.join(area, "Files.BBS"), "wb") as f:
            f.write(b"HUGE.ANS     Three megabytes of rows\r\n")
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n 1 BIG\nENDAREATABLE\nDESCTABLE\n1 Big pictures\nENDDESCTABLE\n")
        self.port = free_port()
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\n"
                    "IDLETIME %d\nCOMDEVICE listen:127.0.0.1:%d\n" % (idle_seconds, self.port))
        with open(os.path.join(self.dir, "DOOR.SYS"), "w") as f:
            f.write(door_sys())
        pidfile = os.path.join(self.dir, "door.pid")
        self.term = Terminal("sh -c %s" % shlex.quote("echo $$ > %s; exec %s 1" % (pidfile, binary("lumadex"))),
                             self.dir)
        self.sock = socket.socket()
        try:
            self.term.wait_for("Waiting for a telnet caller", 30)
            with open(pidfile) as f:
                self.pid = int(f.read())
            if rcvbuf:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
            self.sock.connect(("127.0.0.1", self.port))
        except BaseException:
            # a door that never got its caller goes with its terminal and
            # folder, not on waiting for one after the test
            self.close()
            raise
        self.received = bytearray()

    def read_until(self, marker, timeout=30.0):
        return read_until(self.sock, self.received, marker, timeout)

    def ended_within(self, seconds):
        """True when the door process is gone within seconds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            # The door may end between any two looks: a stat file gone (or
            # going while it is read) is a door that ended.
            try:
                with open("/proc/%d/stat" % self.pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return True
            except (FileNotFoundError, ProcessLookupError):
                return True
            time.sleep(0.05)
        return False

    def close(self):
        try:
            self.sock.close()
        finally:
            self.term.close()
            shutil.rmtree(self.dir, ignore_errors=True)


class CallerLimits(unittest.TestCase):
    def test_caller_who_takes_nothing_is_gone_after_the_idle_time(self):
        door = Door(idle_seconds=3, rcvbuf=4096)
        try:
            door.read_until(LEGEND)
            door.sock.sendall(b"\r")
            # From here on the caller reads nothing: the picture fills the
            # socket buffers and the door's writes wait.
            self.assertTrue(door.ended_within(45), "the door still waits for a caller who reads nothing")
            self.assertEqual(door.term.exit_code(), 0)
        finally:
            door.close()

    def test_flood_of_keys_is_bounded_and_ends_with_the_hangup(self):
        door = Door(idle_seconds=300)
        try:
            door.read_until(LEGEND)
            with Flood(door, b"", b"a"):
                time.sleep(2)
                before = rss_kb(door.pid)
                time.sleep(12)
                grown = rss_kb(door.pid) - before
            # Twelve seconds of keys a door reads at fifty a second: what it
            # cannot read yet waits in the kernel, not in the door.
            self.assertLess(grown, 512, "the door's memory grew by %d KB under the flood" % grown)
            # The hang-up comes with megabytes of keys still queued: none of
            # them is acted on, the door ends.
            hang_up_with_reset(door)
            self.assertTrue(door.ended_within(5), "the door still acts on keys after the hang-up")
        finally:
            door.close()

    def test_sequence_that_never_ends_leaves_the_sysop_the_keys(self):
        # ESC [ and then digits without end, faster than the door reads
        # them: the sequence is given up after its second, and the sysop's
        # Alt-I pressed meanwhile shows its screen while the bytes still come.
        door = Door(idle_seconds=300)
        try:
            door.read_until(LEGEND)
            time.sleep(0.3)
            with Flood(door, b"\x1b[", b"1"):
                time.sleep(2)
                door.term.send("M-i")
                door.term.wait_for("Current system information", 5)
            hang_up_with_reset(door)
            self.assertTrue(door.ended_within(5), "the door did not end with the hang-up")
        finally:
            door.close()


if __name__ == "__main__":
    unittest.main()
