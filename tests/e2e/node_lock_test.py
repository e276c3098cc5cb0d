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
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from sysop_console_test import MENU, Node, PtyCaller, door_sys  # noqa: E402
from archive_view_test import Bbs, free_port  # noqa: E402
from door32_socket_test import TelnetClient, inherited_socket  # noqa: E402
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


class TheSecondDoorLeavesTheFirstOnesLineAlone(unittest.TestCase):
    """A second door of a running node is refused before it opens its line:
    it binds no port, sends no telnet offer and reads nothing. Its caller
    hears that the node is busy only on a line handed to it that is not the
    running door's own."""

    def node(self, settings):
        node = Node("IDLETIME 300\n" + settings, "DOOR.SYS", door_sys("COM1:"))
        self.addCleanup(node.close)
        return node

    def door(self, node, number, fds=(), stderr=subprocess.DEVNULL):
        door = subprocess.Popen([binary("lumadex"), str(number)], cwd=node.dir, pass_fds=fds,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                env=dict(os.environ, LUMADEX_DISPLAY="none"))

        def end():
            if door.poll() is None:
                door.kill()
                door.wait()
            if door.stderr:
                door.stderr.close()
        self.addCleanup(end)
        return door

    def refused(self, door):
        """Waits for a refused door's end: its code and its BBS log."""
        code = door.wait(10)
        return code, door.stderr.read().decode("utf-8", "replace").replace("\n", "")

    def quit_first(self, first, client, sock):
        sock.sendall(b"1\r")
        # the area's list, its bar on the first picture last
        client.wait_for(b"\x1b[1;37m COLORS.ANS")
        sock.sendall(b"q")
        client.wait_for(b"[Q]uit Lumadex ? ", 10)
        sock.sendall(b"q\r")
        # a line the door took by listening ends with the door
        end = time.time() + 10
        while b"Bye now" not in client.text and time.time() < end and client.pump(0.1):
            pass
        self.assertIn(b"Bye now", client.text)
        self.assertEqual(first.wait(10), 0)

    def test_the_same_connection_handed_again_hears_nothing_from_the_second(self):
        # The BBS starts the node's door a second time on the caller's own
        # connection (DOOR32.SYS, the same socket).
        node = self.node("BBSTYPE DOOR32\n")
        caller, bbs_side = inherited_socket(node.dir, "Ada Lovelace", "ada")
        self.addCleanup(caller.close)
        self.addCleanup(bbs_side.close)
        fd = bbs_side.fileno()
        first = self.door(node, 4, [fd])
        client = TelnetClient(caller)
        client.wait_for(b"[Q]uit Lumadex ? ", 20)
        text, commands = len(client.text), len(client.commands)
        code, said = self.refused(self.door(node, 4, [fd], subprocess.PIPE))
        self.assertEqual(code, 252)
        self.assertIn("Another Lumadex is running as node 4 in %s" % node.dir, said)
        client.pump(0.5)
        self.assertEqual(bytes(client.text[text:]), b"", "the second door wrote to the first one's caller")
        self.assertEqual(client.commands[commands:], [], "the second door negotiated with the first one's caller")
        self.quit_first(first, client, caller)

    def test_a_caller_of_its_own_hears_only_that_the_node_is_busy(self):
        # A BBS that runs two of its nodes as node 4: each caller on a
        # connection of its own.
        node = self.node("BBSTYPE DOOR32\n")
        caller, bbs_side = inherited_socket(node.dir, "Ada Lovelace", "ada")
        self.addCleanup(caller.close)
        self.addCleanup(bbs_side.close)
        first = self.door(node, 4, [bbs_side.fileno()])
        client = TelnetClient(caller)
        client.wait_for(b"[Q]uit Lumadex ? ", 20)
        other, other_bbs_side = inherited_socket(node.dir, "Grace Hopper", "grace")
        self.addCleanup(other.close)
        self.addCleanup(other_bbs_side.close)
        code, said = self.refused(self.door(node, 4, [other_bbs_side.fileno()], subprocess.PIPE))
        self.assertEqual(code, 252)
        self.assertIn("Another Lumadex is running as node 4 in %s" % node.dir, said)
        other_client = TelnetClient(other)
        other_client.pump(0.5)
        self.assertEqual(bytes(other_client.text), BUSY + b"\r\n")
        self.assertEqual(other_client.commands, [], "a telnet offer from a door that runs no session")
        # what the second caller typed meanwhile is the BBS's again
        other.sendall(b"x")
        other_bbs_side.settimeout(5)
        self.assertEqual(other_bbs_side.recv(10), b"x")
        self.quit_first(first, client, caller)

    def test_a_listening_node_is_refused_without_waiting_on_its_port(self):
        # The node's line is an address the door waits on: the running
        # door's. A second door binds nothing and waits for nobody.
        port = free_port()
        node = self.node("BBSTYPE WC3.0\nCOMDEVICE listen:127.0.0.1:%d\n" % port)
        first = self.door(node, 1)
        end = time.time() + 10
        while True:
            try:
                caller = socket.create_connection(("127.0.0.1", port))
                break
            except ConnectionRefusedError:
                if time.time() > end:
                    raise
                time.sleep(0.05)
        self.addCleanup(caller.close)
        client = TelnetClient(caller)
        client.wait_for(b"[Q]uit Lumadex ? ", 20)
        text = len(client.text)
        second = self.door(node, 1, stderr=subprocess.PIPE)
        code, said = self.refused(second)
        self.assertEqual(code, 252)
        self.assertIn("Another Lumadex is running as node 1 in %s" % node.dir, said)
        self.assertNotIn("Waiting for a telnet caller", said)
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", port)).close()
        client.pump(0.3)
        self.assertEqual(bytes(client.text[text:]), b"")
        self.quit_first(first, client, caller)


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
