#!/usr/bin/env python3
"""SAUCE information and iCE colours in a real terminal: a sysop's local
session over a BBS folder made here. Its first area lists real pictures of
the shared corpus in place (through a drive letter); the second holds our
own pictures with blink attributes, one named .ICE, one flagged non-blink by
its SAUCE record, one plain."""
import os
import shutil
import shlex
import signal
import socket
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402
from loopback_port import free_port  # noqa: E402
from corpus import corpus_path

DEMO = os.path.join(SOURCE, "demo")
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View <space>=Tag <?>=Help <Q>=Quit"
ONLY_PAGE = "<R>=Redisplay <S>=Slide Show"
END_PROMPT = "Press <Enter> to continue"
PRESS_ANY_KEY = "Press any key to continue ...."
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
BAR = 15  # PROMPTCOLOR 0 7 15 of the demo's Lanthorn.Ctl


def corpus():
    """The shared corpus of real art, or None on a machine without it."""
    art = corpus_path("art")
    return os.path.dirname(art) if art else None


def cells(coloured):
    """The pane from capture-pane -e as rows of (character, PC foreground,
    PC background, blink)."""
    rows = []
    fg, bg, blink = 7, 0, False
    for line in coloured.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
                end = i + 2
                while line[end] not in "mABCDHJK":
                    end += 1
                if line[end] == "m":
                    for p in [int(p) if p else 0 for p in line[i + 2:end].split(";")]:
                        if p == 0:
                            fg, bg, blink = 7, 0, False
                        elif p == 5:
                            blink = True
                        elif p == 25:
                            blink = False
                        elif 30 <= p <= 37:
                            fg = ANSI_TO_PC[p - 30]
                        elif 90 <= p <= 97:
                            fg = ANSI_TO_PC[p - 90] + 8
                        elif p == 39:
                            fg = 7
                        elif 40 <= p <= 47:
                            bg = ANSI_TO_PC[p - 40]
                        elif 100 <= p <= 107:
                            bg = ANSI_TO_PC[p - 100] + 8
                        elif p == 49:
                            bg = 0
                i = end + 1
                continue
            row.append((line[i], fg, bg, blink))
            i += 1
        rows.append(row)
    return rows


def sauce(title, author, group, date, flags=0, comments=()):
    """Ctrl-Z, a comment block when there are comments, and a SAUCE record."""
    def field(text, n):
        return text.encode("cp437")[:n].ljust(n, b" ")
    block = b""
    if comments:
        block = b"COMNT" + b"".join(field(c, 64) for c in comments)
    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + field(date, 8)
    rec += struct.pack("<IBBHHHHBB", 0, 1, 1, 80, 3, 0, 0, len(comments), flags)
    rec += b"IBM VGA".ljust(22, b"\0")
    return b"\x1a" + block + rec


# Blink on blue and on red: with iCE colours bright blue and bright red
# backgrounds.
GLOW = b"\x1b[0;5;44;33mGLOWING\x1b[0m \x1b[0;1;5;41;37mBRIGHT RED\x1b[0m\r\n"


class Bbs:
    """A BBS folder of our own: the demo's kit settings (and any extra
    lines), one or more areas, the drive letters they need."""

    def __init__(self, kit_extra=""):
        self.dir = tempfile.mkdtemp(prefix="luma-art-")
        with open(os.path.join(DEMO, "Lanthorn.Ctl")) as f:
            kit = f.read()
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write(kit + kit_extra)
        self.areas = []
        self.drives = "E=" + self.dir

    def area(self, directory, lines, title):
        """An area whose listing is written here (the table names it by a
        drive letter: at most twelve characters); `directory` is its folder
        as the area table names it."""
        listing = "AREA%d.BBS" % (len(self.areas) + 1)
        with open(os.path.join(self.dir, listing), "w", encoding="cp437") as f:
            f.write("".join("%s\r\n" % line for line in lines))
        self.areas.append((directory, "E:\\" + listing, title))

    def write(self, rel, data):
        path = os.path.join(self.dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def finish(self):
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n")
            for n, (d, listing, _) in enumerate(self.areas, 1):
                f.write(" %d %s %s\n" % (n, d, listing))
            f.write("ENDAREATABLE\n\nDESCTABLE\n")
            for n, (_, _, title) in enumerate(self.areas, 1):
                f.write("%d %s\n" % (n, title))
            f.write("ENDDESCTABLE\n")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Session:
    def __init__(self, test, bbs, args="/S"):
        self.test = test
        self.t = Terminal(binary("lumadex") + " " + args, bbs.dir,
                          {"LANTHORN_SPEAKER": "none", "LANTHORN_DRIVES": bbs.drives})

    def wait_until(self, check, what, timeout=20.0):
        end = time.time() + timeout
        while time.time() < end:
            got = check()
            if got:
                return got
            time.sleep(0.05)
        self.test.fail("timed out waiting for %s; screen:\n%s" % (what, self.t.screen()))

    def rows(self):
        return [r.rstrip() for r in self.t.screen().split("\n")]

    def bar(self):
        """Lines (1..20) of the page drawn in the bar's colour."""
        rows = cells(self.t.colours())
        return [n for n in range(1, 21) if n < len(rows) and
                {fg for ch, fg, bg, blink in rows[n] if ch != " "} == {BAR}]

    def page(self):
        """The page as text, and where the bar is."""
        return self.rows()[:25], self.bar()

    def wait_page(self, want):
        return self.wait_until(lambda: self.page() == want, "the page %r" % (want,))

    def quit(self):
        """Q leaves the only area's list, and with it the door."""
        self.t.type("q")
        self.test.assertEqual(self.t.exit_code(), 0)

    def close(self):
        # A door still running (a test that failed half-way) outlives its
        # terminal: end it first.
        if not os.path.exists(self.t.status):
            try:
                os.kill(self.t.program_pid(timeout=1.0), signal.SIGKILL)
            except (AssertionError, ProcessLookupError):
                pass
        self.t.close()


class SauceScreen(unittest.TestCase):
    def setUp(self):
        self.corpus = corpus()
        if self.corpus is None:
            self.skipTest("no corpus of real art on this machine")
        self.bbs = Bbs()
        self.bbs.drives += ";D=" + os.path.join(self.corpus, "art")
        self.bbs.area("D:\\STATIC", [
            "US-PATH.ANS  Pathology of Power",
            "MKK-RMIX.ANS a SAUCE record with empty text fields",
            "KIA3A.ANS    no SAUCE at all",
        ], "Real art")
        self.bbs.finish()
        self.s = Session(self, self.bbs)

    def tearDown(self):
        self.s.close()
        self.bbs.close()

    def info(self, name):
        """I, the information screen of `name`, its rows."""
        self.s.t.type("i")
        self.s.wait_until(lambda: PRESS_ANY_KEY in self.s.t.screen() and
                          "SAUCE information of " + name in self.s.t.screen(), "the SAUCE screen")
        return self.s.rows()

    def test_real_pictures(self):
        s = self.s
        s.wait_until(lambda: ONLY_PAGE in s.t.screen(), "the list")
        first = s.wait_until(lambda: s.page()[1] == [1] and s.page(), "the bar on line 1")
        self.assertEqual(first[0][0], "Real art")
        self.assertEqual(first[0][1], " US-PATH.ANS  Pathology of Power")
        self.assertEqual(first[0][22], LEGEND)
        self.assertEqual(first[0][23], ONLY_PAGE)

        rows = self.info("US-PATH.ANS")
        fields = {r.split(":", 1)[0].strip(): r.split(":", 1)[1].strip() for r in rows[2:13] if ":" in r}
        self.assertEqual(fields["Title"], "Pathology of Power")
        self.assertEqual(fields["Author"], "Otium, Cthulu")
        self.assertEqual(fields["Group"], "Galza")
        self.assertEqual(fields["Date"], "2014-01-16")
        self.assertEqual(fields["Data type"], "Character")
        self.assertEqual(fields["File type"], "ANSi")
        self.assertEqual(fields["Width x lines"], "80 x 109")
        self.assertEqual(fields["Font"], "IBM VGA")
        self.assertEqual(fields["iCE colours"], "yes")
        self.assertEqual(fields["Comments"], "none")
        self.assertEqual(rows[24], PRESS_ANY_KEY)
        s.t.type("x")
        s.wait_page(first)

        # Empty text fields stay empty; the date and the rest are there.
        s.t.type("d")
        second = s.wait_until(lambda: s.page()[1] == [2] and s.page(), "the bar on line 2")
        rows = self.info("MKK-RMIX.ANS")
        self.assertEqual(rows[2], "  Title:")
        self.assertEqual(rows[3], "  Author:")
        self.assertEqual(rows[5], "  Date:           2014-08-31")
        s.t.send("Enter")
        s.wait_page(second)

        s.t.type("d")
        third = s.wait_until(lambda: s.page()[1] == [3] and s.page(), "the bar on line 3")
        rows = self.info("KIA3A.ANS")
        self.assertEqual(rows[2], "No SAUCE information.")
        self.assertEqual([r for r in rows[3:24] if r], [])
        s.t.type(" ")  # any key, a Space too, only goes back
        s.wait_page(third)
        self.assertFalse(any(r.startswith(">") for r in s.rows()))

        s.quit()


class IceColours(unittest.TestCase):
    PICTURES = [
        ("GLOW.ICE", "named .ICE", GLOW + sauce("Glow", "Lumadex", "Tests", "20261220",
                                                 comments=["Our own iCE picture.", "Second line."])),
        ("FLAGGED.ANS", "SAUCE non-blink flag", GLOW + sauce("Flagged", "Lumadex", "Tests", "20261220", flags=1)),
        ("PLAIN.ANS", "blink as drawn", GLOW),
    ]

    def start(self, kit_extra=""):
        self.bbs = Bbs(kit_extra)
        for name, _, data in self.PICTURES:
            self.bbs.write(os.path.join("GALLERY", name), data)
        self.bbs.area("GALLERY", ["%-12s %s" % (n, d) for n, d, _ in self.PICTURES], "Glow")
        self.bbs.finish()
        self.s = Session(self, self.bbs)
        self.s.wait_until(lambda: self.s.bar() == [1], "the list")

    def tearDown(self):
        if getattr(self, "s", None):
            self.s.close()
        if getattr(self, "bbs", None):
            self.bbs.close()

    def shown(self, line):
        """Enter on `line`: the first row of the picture as the terminal
        shows it, read while the end prompt waits; back to the list."""
        s = self.s
        s.t.send("Enter")
        s.wait_until(lambda: s.rows()[24] == END_PROMPT, "the end prompt")
        row = cells(s.t.colours())[0]
        s.t.send("Enter")
        s.wait_until(lambda: s.bar() == [line], "the list again")
        return row

    @staticmethod
    def look(row, text):
        """(background, blink) of every cell of the word `text` in the row."""
        chars = "".join(c[0] for c in row)
        at = chars.index(text)
        return {(bg, blink) for ch, fg, bg, blink in row[at:at + len(text)]}

    def test_bright_backgrounds_instead_of_blink(self):
        self.start()
        for line, (name, what, _) in enumerate(self.PICTURES, 1):
            row = self.shown(line)
            if name == "PLAIN.ANS":
                want_glow, want_red = {(1, True)}, {(4, True)}
            else:
                want_glow, want_red = {(9, False)}, {(12, False)}
            self.assertEqual(self.look(row, "GLOWING"), want_glow, what)
            self.assertEqual(self.look(row, "BRIGHT RED"), want_red, what)
            self.s.t.type("d")
        # The information screen tells the flag and the comments of our own.
        self.s.t.type("t")
        self.s.wait_until(lambda: self.s.bar() == [1], "the first line")
        self.s.t.type("i")
        self.s.wait_until(lambda: PRESS_ANY_KEY in self.s.t.screen() and
                          "SAUCE information of GLOW.ICE" in self.s.t.screen(), "the SAUCE screen")
        rows = self.s.rows()
        self.assertEqual(rows[11], "  iCE colours:    no")  # the name makes it iCE, not the flag
        self.assertEqual(rows[12], "  Comments:       2 lines")
        self.assertEqual(rows[13:15], ["    Our own iCE picture.", "    Second line."])
        self.s.t.type("x")
        self.s.wait_until(lambda: self.s.bar() == [1], "the list again")
        self.s.quit()

    def test_icecolors_off_blinks_as_before(self):
        self.start("ICECOLORS OFF\n")
        for line, (name, what, _) in enumerate(self.PICTURES, 1):
            row = self.shown(line)
            self.assertEqual(self.look(row, "GLOWING"), {(1, True)}, what)
            self.assertEqual(self.look(row, "BRIGHT RED"), {(4, True)}, what)
            self.s.t.type("d")
        self.s.quit()


class IceCaller(unittest.TestCase):
    """A caller on a telnet socket (listen:) views the pictures: the
    caller's terminal is switched to bright backgrounds around an iCE
    picture only, and the sysop's screen shows the picture as the caller's
    terminal does."""

    def setUp(self):
        self.port = free_port()
        self.bbs = Bbs("COMDEVICE listen:127.0.0.1:%d\n" % self.port)
        rate = "38400"
        door_sys = ["COM1:", rate, "8", "1", rate, "Y", "Y", "Y", "Y", "Ice Caller", "Here", "555-0100",
                    "555-0101", "secret", "100", "5", "01/01/90", "3600", "60", "GR"]
        self.bbs.write("DOOR.SYS", ("\r\n".join(door_sys) + "\r\n").encode())
        for name, _, data in IceColours.PICTURES:
            self.bbs.write(os.path.join("GALLERY", name), data)
        self.bbs.area("GALLERY", ["%-12s %s" % (n, d) for n, d, _ in IceColours.PICTURES], "Glow")
        self.bbs.finish()
        self.s = Session(self, self.bbs, "1")
        try:
            self.s.wait_until(lambda: "Waiting for a telnet caller" in self.s.t.screen(), "the listening door")
            self.sock = socket.create_connection(("127.0.0.1", self.port))
        except BaseException:
            # no tearDown after a failed setUp: the door goes with its terminal
            self.s.close()
            self.bbs.close()
            raise
        self.received = bytearray()

    def tearDown(self):
        self.sock.close()
        self.s.close()
        self.bbs.close()

    def read_until(self, marker, timeout=20.0):
        """The bytes that arrive up to and with marker."""
        start = len(self.received)
        end = time.monotonic() + timeout
        self.sock.settimeout(0.2)
        while marker not in self.received[start:]:
            if time.monotonic() > end:
                self.fail("no %r from the door; got %r" % (marker, bytes(self.received[start:])[-300:]))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                self.fail("the door hung up before %r" % marker)
            self.received += data
        at = self.received.index(marker, start) + len(marker)
        got = bytes(self.received[start:at])
        del self.received[:at]
        return got

    def test_the_caller_is_switched_around_ice_pictures(self):
        on, off = b"\x1b[?33h", b"\x1b[?33l"
        self.read_until(b"=Slide Show")  # the legend's key names have colours of their own
        for down, (name, what, _) in enumerate(IceColours.PICTURES):
            self.sock.sendall(b"\r")
            shown = self.read_until(END_PROMPT.encode())
            # The sysop sees what the caller sees.
            self.s.wait_until(lambda: self.s.rows()[23].startswith(END_PROMPT), "the local end prompt")
            local = IceColours.look(cells(self.s.t.colours())[0], "GLOWING")
            self.sock.sendall(b"\r")
            back = self.read_until(b"=Slide Show")
            if name == "PLAIN.ANS":
                self.assertNotIn(b"\x1b[?33", shown + back, what)
                self.assertEqual(local, {(1, True)}, what)
            else:
                self.assertEqual(shown.count(on), 1, what)
                self.assertLess(shown.index(on), shown.index(b"\x1b[2J"), what)
                self.assertLess(shown.index(b"\x1b[2J"), shown.index(b"GLOWING"), what)
                self.assertNotIn(off, shown, what)
                self.assertEqual(back.count(off), 1, what)
                self.assertLess(back.index(off), back.index(b"Glow"), what)  # before the page again
                self.assertEqual(local, {(9, False)}, what)
            self.sock.sendall(b"d")
        self.sock.sendall(b"q")
        self.assertEqual(self.s.t.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
