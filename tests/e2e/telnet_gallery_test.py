#!/usr/bin/env python3
"""A telnet art gallery without a BBS: the door started for each connection
by socket activation, as the systemd unit pair and the inetd line shipped in
docs/gallery/ start it (their very command lines, run by
systemd-socket-activate --accept --inetd, which hands each connection over
as systemd's Accept=yes and inetd's nowait do: the socket on standard input
and output). Three real telnet callers at once are served side by side,
each on a node of its own that the door picked (--free-node), each logged;
a caller past the last node hears that the gallery is busy."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary, demo_names  # noqa: E402
from archive_view_test import free_port  # noqa: E402

GALLERY = os.path.join(SOURCE, "docs", "gallery")
DEMO = os.path.join(SOURCE, "demo")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
END_PROMPT = "Press <Enter> to continue"
BUSY = "This node is busy, please call again later."
# The kit settings of a gallery folder, as the guide gives them.
GALLERY_KIT = "BBSTYPE LINE-A\nCOMDEVICE telnet:0\nBBSNAME The Lumadex Gallery\nIDLETIME 300\n"


def service_command():
    """The service's ExecStart and WorkingDirectory."""
    with open(os.path.join(GALLERY, "lumadex-gallery@.service")) as f:
        unit = f.read()
    start = re.search(r"(?m)^ExecStart=(.*)$", unit).group(1)
    folder = re.search(r"(?m)^WorkingDirectory=(.*)$", unit).group(1)
    for setting in ("StandardInput=socket", "StandardOutput=socket"):
        assert re.search(r"(?m)^%s$" % setting, unit), setting
    return shlex.split(start), folder


def inetd_command():
    """The inetd line's program and its arguments (argv[0] included)."""
    with open(os.path.join(GALLERY, "lumadex-gallery.inetd")) as f:
        line = [l for l in f.read().splitlines() if l and not l.startswith("#")][0]
    fields = line.split()
    assert fields[1:4] == ["stream", "tcp", "nowait"], fields
    return fields[5], fields[6:]


class TelnetGallery(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-gallery-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in demo_names():
            if name != "WORK":
                src = os.path.join(DEMO, name)
                (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(self.dir, name))
        os.mkdir(os.path.join(self.dir, "WORK"))
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write(GALLERY_KIT)
        self.log = os.path.join(self.dir, "gallery.log")
        with open(os.path.join(self.dir, "Lumadex.ctl"), "a") as f:
            f.write("LOGFILE %s\n" % self.log)
        self.terms = []
        self.addCleanup(lambda: [t.close() for t in self.terms])
        self.port = free_port()

    def activate(self, argv):
        """systemd-socket-activate on a loopback port, a door per connection."""
        act = subprocess.Popen(["systemd-socket-activate", "--accept", "--inetd", "-l", "127.0.0.1:%d" % self.port]
                               + argv, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)

        def stop():
            act.send_signal(signal.SIGTERM)
            act.wait(10)
            act.stderr.close()
        self.addCleanup(stop)
        line = act.stderr.readline().decode()
        self.assertIn("Listening on 127.0.0.1:%d" % self.port, line)
        return act

    def telnet(self):
        t = Terminal("telnet 127.0.0.1 %d" % self.port, self.dir)
        self.terms.append(t)
        return t

    def log_lines(self):
        with open(self.log, encoding="latin-1") as f:
            return f.read().splitlines()

    def test_three_callers_at_once_each_on_a_node_of_its_own(self):
        argv, folder = service_command()
        self.assertEqual(argv[0], "/usr/bin/lumadex")
        self.assertTrue(any(a.startswith("--free-node") for a in argv), argv)
        self.activate([binary("lumadex")] + argv[1:])
        callers = [self.telnet() for _ in range(3)]
        for tel in callers:
            tel.past_welcome()
            tel.wait_for(MENU)
        # All three in the gallery at once: nodes 1, 2 and 3 are held.
        held = sorted(f for f in os.listdir(self.dir) if f.endswith(".LCK"))
        self.assertEqual(held, ["LUMADEX1.LCK", "LUMADEX2.LCK", "LUMADEX3.LCK"])
        # Each looks at pictures of its own while the others are on.
        for area, tel in zip((1, 2, 3), callers):
            tel.type(str(area))
            tel.send("Enter")
            tel.wait_for(LEGEND)
        for tel in callers:
            tel.type("t")
            time.sleep(0.15)
            tel.type("d")
            time.sleep(0.15)
            tel.send("Enter")
        for tel in callers:
            tel.wait_for(END_PROMPT, 20)
            tel.send("Enter")
            tel.wait_for(LEGEND)
            tel.type("q")
            tel.wait_for(MENU)
        for tel in callers:
            tel.type("q")
            tel.send("Enter")
        end = time.time() + 15
        while time.time() < end and any(f.endswith(".LCK") for f in os.listdir(self.dir)):
            time.sleep(0.1)
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".LCK")], [], "a node outlived its caller")

        lines = self.log_lines()
        for node in (1, 2, 3):
            mine = [l for l in lines if " node %d " % node in l]
            self.assertTrue(any("session start: caller GALLERY GUEST" in l for l in mine), (node, lines))
            self.assertTrue(any("picture " in l and ": opened" in l for l in mine), (node, mine))
            self.assertTrue(any(l.endswith("session end: quit") for l in mine), (node, mine))
        self.assertEqual(len([l for l in lines if "session start" in l]), 3, lines)

    def test_inetd_line_serves_and_refuses_past_the_last_node(self):
        program, args = inetd_command()
        self.assertEqual(program, "/usr/bin/env")
        # The line runs env -C FOLDER lumadex ...: here the test's folder and
        # door, and --free-node=1 so that a second caller finds no node.
        self.assertEqual(args[:2], ["env", "-C"])
        rest = args[4:]
        self.assertEqual(args[3], "/usr/bin/lumadex")
        rest = ["--free-node=1" if a.startswith("--free-node") else a for a in rest]
        self.activate([program, "-C", self.dir, binary("lumadex")] + rest)
        first = self.telnet()
        first.past_welcome()
        first.wait_for(MENU)
        second = self.telnet()
        second.wait_for(BUSY)
        first.type("q")
        first.send("Enter")
        first.wait_for("Connection closed", 15)
        third = self.telnet()
        third.past_welcome()
        third.wait_for(MENU)
        third.type("q")
        third.send("Enter")
        third.wait_for("Connection closed", 15)
        # the two callers served were node 1, one after the other
        lines = self.log_lines()
        self.assertEqual(len([l for l in lines if " node 1 session start" in l]), 2, lines)
        self.assertEqual(len([l for l in lines if "session start" in l]), 2, lines)

    def test_a_last_node_out_of_range_is_refused_before_anything_starts(self):
        for value in ("0", "256", "eight", ""):
            with self.subTest(value=value):
                r = subprocess.run([binary("lumadex"), "--free-node=" + value, "-B38400", "/P0", "/G1"], cwd=self.dir,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=10)
                self.assertEqual(r.returncode, 1)
                self.assertIn("--free-node=%s: the last node number must be 1 to 255" % value, r.stderr)
                self.assertEqual(r.stdout, "")
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".LCK")], [])


if __name__ == "__main__":
    unittest.main()
