#!/usr/bin/env python3
"""A serial caller: COMDEVICE names a terminal device, here the far side of
a pseudo-terminal pair standing in for the modem's port. The door sets the
port up (raw, 8N1), talks ANSI over it, and ends when the caller is gone."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, binary  # noqa: E402
from caller_stream import read_pty_until  # noqa: E402


class SerialPty(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-serial-")
        demo = os.path.join(SOURCE, "demo")
        for name in ("ART", "LUMAHELP", "LUMAHELP.ANS"):
            os.symlink(os.path.join(demo, name), os.path.join(self.dir, name))
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n1 ART\\COLOR\n2 ART\\ASCII\nENDAREATABLE\n"
                    "DESCTABLE\n1 Colour\n2 Plain\nENDDESCTABLE\nCLOSINGSTRING Bye now\n\n")
        self.master, slave = os.openpty()
        self.port = os.ttyname(slave)
        os.close(slave)
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("BBSTYPE WC3.0\nBBSPATH %s/\nCOMDEVICE %s\n" % (self.dir, self.port))
        # DOOR.SYS: COM1, 19200 bps, 30 minutes, ANSI ("GR")
        lines = ["COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", "Linus Serial", "Helsinki",
                 "555", "555", "pw", "10", "1", "01/01/90", "1800", "30", "GR"]
        with open(os.path.join(self.dir, "DOOR.SYS"), "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        self.seen = b""

    def tearDown(self):
        try:
            os.close(self.master)
        except OSError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def read_until(self, needle, seconds=10):
        self.seen = read_pty_until(self.master, self.seen, needle, seconds)

    def start(self):
        return subprocess.Popen([binary("lumadex"), "1"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=dict(os.environ, LUMADEX_DISPLAY="none"))

    def test_caller_on_a_serial_port(self):
        door = self.start()
        try:
            self.read_until(b"[Q]uit Lumadex ? ")
            self.assertIn(b"\x1b[1;37m2\x1b[1;31m] \x1b[0;32mPlain", self.seen)
            os.write(self.master, b"2\r")
            self.read_until(b"DISC.ASC")
            os.write(self.master, b"q")
            self.read_until(b"[Q]uit Lumadex ? ", 5)
            os.write(self.master, b"q\r")
            self.read_until(b"Bye now")
            self.assertEqual(door.wait(10), 0)
        finally:
            if door.poll() is None:
                door.kill()
            door.stderr.close()

    def test_caller_hangs_up(self):
        door = self.start()
        try:
            self.read_until(b"[Q]uit Lumadex ? ")
            os.close(self.master)  # the line is gone
            self.assertEqual(door.wait(5), 0)
        finally:
            if door.poll() is None:
                door.kill()
            door.stderr.close()


if __name__ == "__main__":
    unittest.main()
