#!/usr/bin/env python3
"""Text files a caller's keys make the door read, made hostile, with a caller
on a plain loopback socket and the door's own screen in tmux: listings and
title files of gigabytes of sparse zeros or one endless line, a help file of
zeros, and the listing and title inside an uploaded archive that carry
terminal sequences. The door answers at once, a hang-up ends it within two
seconds whatever it was reading, and an uploader's control bytes reach
neither screen raw while the sysop's own colours do."""
import os
import shlex
import shutil
import socket
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import Terminal, binary  # noqa: E402
from loopback_port import free_port  # noqa: E402
from caller_stream import read_until, read_until_all  # noqa: E402

MENU = b"[Q]uit Lumadex ?"
LEGEND = b"=Slide Show"
GIGABYTES_20 = 20 << 30
ENDLESS_LINE = 96 << 20
# An uploader's window title and screen clear, and the sysop's own colour.
HOSTILE = b"\x1b]2;owned\x07\x1b[2J"
SHOWN = b"^[]2;owned^G^[[2J"
SYSOP_COLOUR = b"\x1b[1;35mthe sysop's own magenta"


def door_sys():
    fields = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Mallory Hostile", "Here",
              "555-0100", "555-0101", "secret", "100", "5", "01/01/90", "3600", "60", "GR"]
    return "\r\n".join(fields) + "\r\n"


def sparse(path, head, size):
    """A file that starts with head and is size bytes long, the rest a hole."""
    with open(path, "wb") as f:
        f.write(head)
    os.truncate(path, size)


class Bbs:
    """A BBS of five areas in a temporary folder: three with hostile text
    files, one of the sysop's own with a coloured description, one with an
    uploaded archive whose listing and title carry terminal sequences."""

    AREAS = ["ZEROS", "LINE", "TITLE", "OWN", "UPLOADS"]

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="luma-hostile-text-")
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "demo", "ART", "COLOR", "COLORS.ANS"),
                  "rb") as f:
            picture = f.read()
        for name in self.AREAS:
            os.mkdir(self.path(name))
            with open(self.path(name, "PIC.ANS"), "wb") as f:
                f.write(picture)
            with open(self.path(name, "Files.BBS"), "wb") as f:
                f.write(b"PIC.ANS      a picture\r\n")
        sparse(self.path("ZEROS", "Files.BBS"), b"PIC.ANS      a picture\r\n", GIGABYTES_20)
        with open(self.path("LINE", "Files.BBS"), "ab") as f:
            f.write(b"x" * ENDLESS_LINE)
        sparse(self.path("TITLE", "DIR.BBS"), b"", GIGABYTES_20)
        with open(self.path("OWN", "Files.BBS"), "ab") as f:
            f.write(b"MORE.ANS     " + SYSOP_COLOUR + b"\x1b[0m\r\n")
        with zipfile.ZipFile(self.path("UPLOADS", "HOSTILE.ZIP"), "w") as z:
            z.writestr("PIC.ANS", picture)
            z.writestr("Files.BBS", b"PIC.ANS" + HOSTILE + b"  the picture \x1b[1;31mred\r\n"
                                    b"   \x00\x1b[H\x1b[J\x9b1;1H continued\r\n")
            z.writestr("DIR.BBS", b"Upload " + HOSTILE + b"\x1bc title\r\n")
        with open(self.path("UPLOADS", "Files.BBS"), "wb") as f:
            f.write(b"HOSTILE.ZIP  an upload\r\n")
        sparse(self.path("LUMAHELP"), b"", GIGABYTES_20)
        with open(self.path("Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n")
            for i, name in enumerate(self.AREAS, 1):
                f.write(" %d %s\n" % (i, name))
            f.write("ENDAREATABLE\nDESCTABLE\n")
            for i, name in enumerate(self.AREAS, 1):
                f.write("%d Area %s\n" % (i, name))
            f.write("ENDDESCTABLE\nHELPFILENAME LUMAHELP\nARCHIVEDIR WORK\n"
                    "UNPACKER ZIP unzip -qqo %1 -d %2\nUSEUNPACKER ZIP .ZIP\n")
        self.port = free_port()
        with open(self.path("Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\n"
                    "IDLETIME 300\nCOMDEVICE listen:127.0.0.1:%d\n" % self.port)
        with open(self.path("DOOR.SYS"), "w") as f:
            f.write(door_sys())

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Door:
    """The door on the BBS in tmux (its own screen), and its caller's socket."""

    def __init__(self, bbs):
        pidfile = bbs.path("door.pid")
        self.term = Terminal("sh -c %s" % shlex.quote("echo $$ > %s; exec %s 1" % (pidfile, binary("lumadex"))),
                             bbs.dir)
        try:
            self.term.wait_for("Waiting for a telnet caller", 30)
            with open(pidfile) as f:
                self.pid = int(f.read())
            self.sock = socket.create_connection(("127.0.0.1", bbs.port))
        except BaseException:
            # a door that never got its caller goes with its terminal, not
            # on waiting for one after the test
            self.term.close()
            raise
        self.received = bytearray()

    def read_until(self, marker, timeout=30.0):
        return read_until(self.sock, self.received, marker, timeout)

    def read_until_all(self, markers, timeout=30.0):
        return read_until_all(self.sock, self.received, markers, timeout)

    def send(self, data):
        self.sock.sendall(data)

    def gone(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            return True

    def seconds_to_end(self, limit=120):
        start = time.monotonic()
        while not self.gone() and time.monotonic() - start < limit:
            time.sleep(0.02)
        return time.monotonic() - start

    def close(self):
        try:
            self.sock.close()
        finally:
            self.term.close()


class HostileText(unittest.TestCase):
    def setUp(self):
        self.bbs = Bbs()
        self.doors = []

    def tearDown(self):
        for d in self.doors:
            d.close()
        self.bbs.remove()

    def door(self):
        d = Door(self.bbs)
        self.doors.append(d)
        d.read_until(MENU)
        return d

    def enter_area(self, d, number):
        d.send(b"%d\r" % number)

    def test_hostile_listings_answer_at_once_and_say_so(self):
        # The caller stays: each area opens with what came before the
        # bound, the caller is told the listing was cut, and the menu is
        # reached again.
        cases = [(1, b"Only the first 2 lines of ZEROS\\Files.BBS are read."),
                 (2, b"Only the first 2 lines of LINE\\Files.BBS are read."),
                 (3, None)]
        d = self.door()
        for number, told in cases:
            with self.subTest(area=number):
                start = time.monotonic()
                self.enter_area(d, number)
                if told:
                    d.read_until(told, 10)
                    d.send(b"\r")
                # the page whole: its legend, then its entry
                d.read_until_all([LEGEND, b"PIC.ANS      a picture"], 10)
                self.assertLess(time.monotonic() - start, 5, "the area held the node")
                d.send(b"q")
                d.read_until(MENU, 10)

    def test_hangup_while_a_hostile_file_is_read_ends_the_door(self):
        # The caller hangs up the moment the key is sent: whatever the door
        # was reading, it is gone within two seconds.
        cases = [("listing of 20 GB of zeros", [b"1\r"]),
                 ("listing of one endless line", [b"2\r"]),
                 ("title file of 20 GB of zeros", [b"3\r"]),
                 ("help file of 20 GB of zeros", [b"4\r", LEGEND, b"?"])]
        for what, keys in cases:
            with self.subTest(what):
                d = self.door()
                for k in keys:
                    if k == LEGEND:
                        d.read_until(LEGEND, 10)
                    else:
                        d.send(k)
                time.sleep(0.3)
                d.sock.close()
                self.assertLess(d.seconds_to_end(), 2.0, "the door outlived the call reading a " + what)
                self.assertEqual(d.term.exit_code(), 0)

    def test_control_bytes_of_an_upload_reach_neither_screen(self):
        d = self.door()
        # the sysop's own listing keeps its colours
        self.enter_area(d, 4)
        d.read_until_all([LEGEND, SYSOP_COLOUR], 10)
        d.send(b"q")
        d.read_until(MENU, 10)
        self.enter_area(d, 5)
        d.read_until(LEGEND, 10)
        d.send(b"\r")  # Enter on HOSTILE.ZIP, the first entry
        # the archive's DIR.BBS gives the title in place of "Contents of ..."
        # the page whole (its legend comes before its entries), the
        # uploader's bytes shown as text in the title and in both lines
        got = d.read_until_all([LEGEND, b"PIC.ANS" + SHOWN, b"^@^[[H^[[J"], 20)
        for raw in (HOSTILE, b"\x1b]", b"\x1b[H\x1b[J", b"\x1bc", b"\x00"):
            self.assertNotIn(raw, got, "the caller got an uploader's %r" % raw)
        self.assertIn(b"Upload " + SHOWN + b"^[c title", got)
        # the door's own screen shows the same text as text
        d.term.wait_for("Upload ^[]2;owned^G^[[2J^[c title", 10)
        d.send(b"q")
        d.read_until(LEGEND, 10)
        d.send(b"q")
        d.read_until(MENU, 10)
        d.send(b"q\r")
        self.assertLess(d.seconds_to_end(20), 20)
        self.assertEqual(d.term.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
