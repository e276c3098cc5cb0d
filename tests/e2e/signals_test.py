#!/usr/bin/env python3
"""Signals end the door through its own ending, as a lost carrier does: the
exit chain runs (the swap file and the unpack batch file are removed), the
terminal is given back as it was, and the exit code is the door's. The door
runs in local mode in tmux, swapping on, at its menu or while a slow
unpacker runs (its batch file then exists)."""
import os
import shlex
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
SWAP = "LUMA.SWP"
BATCH = "$$LUMA$$.BAT"


class Node:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="luma-signals-")
        for name in ("ART", "LUMAHELP", "LUMAHELP.ANS"):
            os.symlink(os.path.join(DEMO, name), self.path(name))
        os.mkdir(self.path("WORK"))
        os.mkdir(self.path("bin"))
        with open(os.path.join(DEMO, "Lanthorn.Ctl")) as f:
            kit = f.read()
        with open(self.path("Lanthorn.Ctl"), "w") as f:
            f.write(kit + "SWAPFILENAME %s\n" % SWAP)
        with open(self.path("Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n1 ART\\PACKED\n2 ART\\ASCII\nENDAREATABLE\nDESCTABLE\n1 Archives\n2 Plain\nENDDESCTABLE\n"
                    "ARCHIVEDIR WORK\nUNPACKER ZIP SLOWZIP %1 %2\nUSEUNPACKER ZIP .ZIP\n")
        # An unpacker that says it has started and takes its time.
        self.started = self.path("unpacker-started")
        unpacker = self.path("bin", "SLOWZIP")
        with open(unpacker, "w") as f:
            f.write('#!/bin/sh\ntouch %s\nsleep 2\nexec unzip -qqo "$1" -d "$2"\n' % shlex.quote(self.started))
        os.chmod(unpacker, 0o755)
        self.pidfile = self.path("door.pid")
        self.sttyfile = self.path("stty.after")

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def command(self):
        """The door in local mode; afterwards the shell records the
        terminal's modes."""
        door = "echo $$ > %s; exec %s /L" % (self.pidfile, binary("lumadex"))
        return "sh -c %s; rc=$?; stty -a > %s; (exit $rc)" % (shlex.quote(door), self.sttyfile)

    def door_pid(self):
        with open(self.pidfile) as f:
            return int(f.read())

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_until(condition, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


class Signals(unittest.TestCase):
    def run_case(self, sig, during_unpack):
        node = Node()
        self.addCleanup(node.remove)
        t = Terminal(node.command(), node.dir, {"PATH": node.path("bin") + ":" + os.environ["PATH"]})
        self.addCleanup(t.close)
        t.log_in(welcome=False)
        t.wait_for(MENU)
        self.assertTrue(os.path.exists(node.path(SWAP)), "swapping is on")
        if during_unpack:
            t.type("1")
            t.send("Enter")
            t.wait_for(LEGEND)
            t.send("Enter")  # ART.ZIP, the first entry
            self.assertTrue(wait_until(lambda: os.path.exists(node.started)), "the unpacker never ran")
            self.assertTrue(os.path.exists(node.path(BATCH)))
        os.kill(node.door_pid(), sig)
        self.assertEqual(t.exit_code(timeout=20), 0)
        for name in (SWAP, BATCH):
            self.assertFalse(os.path.exists(node.path(name)), name + " left behind")
        self.assertTrue(wait_until(lambda: os.path.exists(node.sttyfile) and os.path.getsize(node.sttyfile)))
        with open(node.sttyfile) as f:
            modes = f.read().split()
        for mode in ("icanon", "echo", "isig"):
            self.assertIn(mode, modes, "the terminal was left without " + mode)
        return t

    def test_each_signal_at_the_menu_and_during_an_unpack(self):
        for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM):
            for during_unpack in (False, True):
                with self.subTest(signal=sig.name, during_unpack=during_unpack):
                    self.run_case(sig, during_unpack)


if __name__ == "__main__":
    unittest.main()
