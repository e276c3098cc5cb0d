#!/usr/bin/env python3
"""Nodes that share one door folder. Two doors of the same node number (a
common slip): the second is refused before it touches the first one's files
(the swap file, the unpack batch file, the work folder); its caller hears
that the node is busy, its BBS log (standard error) why, and it ends with
252. The first door goes on undisturbed; once it has ended the node takes a
door again. Those callers are on pseudo-terminals, as a BBS that runs doors
on one has them.

Four nodes of one folder, each with its node variant of the kit settings
(Lanthor1.Ctl ... Lanthor4.Ctl) and its own telnet caller, all inside an
archive at once, each unpacked by its real unpacker into its own work folder
and swapped to its own swap file."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from sysop_console_test import MENU, Node, PtyCaller, door_sys  # noqa: E402
from archive_view_test import Bbs, free_port  # noqa: E402
from archive_view_test import door_sys as caller_door_sys  # noqa: E402
from tmuxdrive import Terminal, binary  # noqa: E402

BUSY = b"This node is busy, please call again later."
# One SWAPFILENAME for every node: node 1 swaps to LUMA1.SWP.
SWAP = "LUMA.SWP"
NODE1_SWAP = "LUMA1.SWP"


class TwoDoorsInOneFolder(unittest.TestCase):
    def setUp(self):
        self.node = Node("BBSTYPE WC3.0\nSWAPFILENAME %s\n" % SWAP, "DOOR.SYS", door_sys("COM1:"))
        self.addCleanup(self.node.close)

    def caller(self, **kw):
        c = PtyCaller(self.node, **kw)
        self.addCleanup(c.close)
        return c

    def test_the_second_door_is_refused(self):
        first = self.caller()
        first.read_until(MENU)
        swap = os.stat(os.path.join(self.node.dir, NODE1_SWAP))

        with tempfile.TemporaryFile() as log:
            second = self.caller(stderr=log)
            second.read_until(BUSY)
            self.assertEqual(second.wait(), 252)
            log.seek(0)
            # the door's last local screen: rows of 80, a long line wraps
            said = log.read().decode("utf-8", "replace").replace("\n", "")
        self.assertIn("Another Lumadex is running as node 1 in %s" % self.node.dir, said)
        self.assertNotIn(MENU, second.seen)
        # The first door's swap file is the same file, untouched.
        again = os.stat(os.path.join(self.node.dir, NODE1_SWAP))
        self.assertEqual((swap.st_ino, swap.st_size, swap.st_mtime_ns), (again.st_ino, again.st_size, again.st_mtime_ns))

        first.send(b"2\r")
        first.read_until(b"DISC.ASC")
        first.send(b"q")
        first.read_until(MENU, 10)
        first.send(b"q\r")
        first.read_until(b"Bye now")
        self.assertEqual(first.wait(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.node.dir, NODE1_SWAP)), "swap file left behind")

        third = self.caller()
        third.read_until(MENU)
        third.send(b"q\r")
        third.read_until(b"Bye now")
        self.assertEqual(third.wait(), 0)


LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
AREA_MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
AREA_TITLE = "Archives of our pictures"
END_PROMPT = "Press <Enter> to continue"
# Each node's archive in the demo's archive area (its row there) and what
# its real unpacker leaves in the node's work folder.
ARCHIVES = {
    1: ("ART.ZIP", 1, ["COLORS.ANS", "DISC.ASC", "MOUNTAIN.ASC", "PLASMA01.ANS"]),
    2: ("PLASMA.LZH", 2, ["PLASMA02.ANS", "PLASMA03.ANS", "PLASMA04.ANS", "PLASMA05.ANS"]),
    3: ("MOTION.ARJ", 3, ["BOUNCE.ANS", "SPINNER.ANS", "TUNE.ANS"]),
    4: ("STUDIES.ARC", 6, ["PLASMA06.ANS", "PLASMA07.ANS", "PLASMA08.ANS", "PLASMA09.ANS"]),
}


class FourNodesInOneFolder(unittest.TestCase):
    def setUp(self):
        self.bbs = Bbs()
        self.addCleanup(self.bbs.remove)
        self.terms = []
        self.addCleanup(lambda: [t.close() for t in self.terms])
        with open(self.bbs.path("Lanthorn.Ctl"), encoding="latin-1") as f:
            kit = f.read()
        self.ports = {}
        for n in ARCHIVES:
            # The node variant of the kit settings: the node's own drop file
            # folder and line; one SWAPFILENAME for all.
            self.ports[n] = free_port()
            drop = self.bbs.path("drop%d" % n)
            os.mkdir(drop)
            with open(os.path.join(drop, "DOOR.SYS"), "w") as f:
                f.write(caller_door_sys("Caller Number%d" % n))
            with open(self.bbs.path("Lanthor%d.Ctl" % n), "w", encoding="latin-1") as f:
                f.write(kit + "BBSPATH drop%d/\nCOMDEVICE listen:127.0.0.1:%d\nCHARSET UTF8\n"
                        "SWAPFILENAME %s\n" % (n, self.ports[n], SWAP))
        # An ARC archive beside the demo's three, packed by arc now (the
        # listing's last line is a note, so it comes after that: row 6).
        stage = self.bbs.path("stage")
        os.mkdir(stage)
        for name in ARCHIVES[4][2]:
            shutil.copy(self.bbs.path("ART", "COLOR", name), stage)
        subprocess.run(["arc", "a", os.path.join(self.bbs.packed, "STUDIES.ARC")] + ARCHIVES[4][2], cwd=stage,
                       check=True, stdout=subprocess.DEVNULL)
        shutil.rmtree(stage)
        self.bbs.add_entries("STUDIES.ARC  Plasma studies six to nine (ARC)")
        self.before = sorted(os.listdir(self.bbs.dir))

    def open_row(self, tel, row):
        tel.type("t")
        for _ in range(row - 1):
            time.sleep(0.15)
            tel.type("d")
        time.sleep(0.15)

    def test_four_callers_inside_archives_at_once(self):
        doors, callers = {}, {}
        for n in ARCHIVES:
            doors[n] = Terminal(binary("lumadex") + " %d" % n, self.bbs.dir, self.bbs.env())
            self.terms.append(doors[n])
            doors[n].wait_for("Waiting for a telnet caller on 127.0.0.1:%d" % self.ports[n])
        for n in ARCHIVES:
            callers[n] = Terminal("telnet 127.0.0.1 %d" % self.ports[n], self.bbs.dir,
                                  env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
            self.terms.append(callers[n])
        for n, tel in callers.items():
            tel.past_welcome()
            tel.wait_for(AREA_MENU)
            tel.type("4")
            tel.send("Enter")
            tel.wait_for(LEGEND)
            self.open_row(tel, ARCHIVES[n][1])
        # All four press Enter on their archive together.
        for tel in callers.values():
            tel.send("Enter")
        for n, tel in callers.items():
            name, _, files = ARCHIVES[n]
            tel.wait_for("Contents of " + name, 20)
            s = tel.wait_for(files[-1])
            for f in files:
                self.assertIn(" " + f, s, "node %d" % n)

        # Inside their archives at once: every node has its own lock, swap
        # file and work folder in the one folder, and no batch file is left.
        here = set(os.listdir(self.bbs.dir))
        for n in ARCHIVES:
            self.assertIn("LUMADEX%d.LCK" % n, here)
            self.assertIn("LUMA%d.SWP" % n, here)
        self.assertEqual([f for f in here if f.upper().endswith(".BAT")], [])
        work = self.bbs.path("WORK")
        self.assertEqual(sorted(os.listdir(work)), ["NODE%d" % n for n in ARCHIVES])
        for n, (_, _, files) in ARCHIVES.items():
            held = sorted(f.upper() for f in os.listdir(os.path.join(work, "NODE%d" % n)))
            self.assertEqual(held, sorted(files + ["FILES.BBS"]), "node %d" % n)

        # Each views the last picture of its archive (below the three lines
        # of the listing's header, in the order of their names).
        for n, tel in callers.items():
            self.open_row(tel, 3 + len(ARCHIVES[n][2]))
            tel.send("Enter")
        for n, tel in callers.items():
            tel.wait_for(END_PROMPT, 20)
            tel.send("Enter")
            tel.wait_for(LEGEND)
        for n, tel in callers.items():
            tel.type("q")
            tel.wait_for(AREA_TITLE)
            tel.wait_for(LEGEND)
            tel.type("q")
            tel.wait_for(AREA_MENU)
            tel.type("q")
            tel.send("Enter")
        for n, door in doors.items():
            self.assertEqual(door.exit_code(), 0, "node %d" % n)
        self.assertEqual(os.listdir(work), [], "a node left its files behind")
        self.assertEqual(sorted(os.listdir(self.bbs.dir)), self.before,
                         "a lock, swap or batch file outlived its node")


if __name__ == "__main__":
    unittest.main()
