#!/usr/bin/env python3
"""TERMINAL AUTO on a real socket caller: the door runs on an inherited
telnet socket (DOOR32.SYS comm type 2), asks the caller's client for its
terminal type and window size, and shows one picture of our own (a row of
box glyphs that fills all 80 columns, a line end, a smiley). A client that
reports a VT-style terminal (xterm-256color) gets the VT form of the
picture in UTF-8; one that reports a BBS terminal, or refuses to say, gets
the file's bytes as they are, in CP437."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from door32_socket_test import IAC, DO, WILL, WONT, SB, SE, TelnetClient, view_first_picture  # noqa: E402

TTYPE, NAWS = 24, 31
ROW = b"\xcd" * 80
PICTURE = b"\x1b[0;1;34m" + ROW + b"\r\n\x1b[0mAfter a full row \x01\r\n"
# The VT form: the DOS cursor went to the next row after column 80, so the
# VT terminal is sent CR LF before the file's own line end; box glyphs and
# the smiley as UTF-8.
VT_PICTURE = (b"\x1b[0;1;34m" + "\u2550".encode() * 80 + b"\r\n\r\n\x1b[0mAfter a full row "
              + "\u263a".encode() + b"\r\n")


class AnsweringClient(TelnetClient):
    """A telnet client that answers the door's questions: WILL TERMINAL-TYPE
    and the type when asked (or WONT), WILL NAWS and an 80 x 25 window."""

    def __init__(self, sock, terminal_type):
        super().__init__(sock)
        self.terminal_type = terminal_type
        self.sub = None

    def _feed(self, data):
        buf = self._pending + data
        i = 0
        while i < len(buf):
            b = buf[i]
            if self.sub is not None:
                if b == IAC and i + 1 < len(buf) and buf[i + 1] == SE:
                    self._subnegotiation(bytes(self.sub))
                    self.sub = None
                    i += 2
                elif b == IAC and i + 1 >= len(buf):
                    break
                else:
                    self.sub.append(b)
                    i += 1
                continue
            if b != IAC:
                self.text.append(b)
                i += 1
                continue
            if i + 1 >= len(buf):
                break
            cmd = buf[i + 1]
            if cmd == IAC:
                self.text.append(IAC)
                i += 2
            elif cmd == SB:
                self.sub = bytearray()
                i += 2
            elif cmd in (DO, 254, WILL, WONT):
                if i + 2 >= len(buf):
                    break
                self.commands.append((cmd, buf[i + 2]))
                self._answer(cmd, buf[i + 2])
                i += 3
            else:
                self.commands.append((cmd, None))
                i += 2
        self._pending = bytearray(buf[i:])

    def _answer(self, cmd, option):
        if cmd == DO and option == TTYPE:
            self.sock.sendall(bytes([IAC, WILL if self.terminal_type else WONT, TTYPE]))
        elif cmd == DO and option == NAWS:
            self.sock.sendall(bytes([IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))

    def _subnegotiation(self, sub):
        if sub == bytes([TTYPE, 1]) and self.terminal_type:
            self.sock.sendall(bytes([IAC, SB, TTYPE, 0]) + self.terminal_type + bytes([IAC, SE]))


class TerminalFamily(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-terminal-")
        art = os.path.join(self.dir, "ART", "ROWS")
        os.makedirs(art)
        with open(os.path.join(art, "ROW.ANS"), "wb") as f:
            f.write(PICTURE)
        with open(os.path.join(art, "Files.BBS"), "w") as f:
            f.write("ROW.ANS      A full row of box glyphs\r\n")
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("CLOSINGSTRING Bye now\nAREATABLE\n 1 ART\\ROWS\nENDAREATABLE\n"
                    "DESCTABLE\n1 Rows\nENDDESCTABLE\nARCHIVEDIR %s\n" % os.path.join(self.dir, "WORK"))
        os.mkdir(os.path.join(self.dir, "WORK"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def show(self, terminal_type, settings=""):
        """The picture to a client of that type (None: it refuses to say);
        returns the bytes from the picture's start to its end prompt."""
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("BBSTYPE DOOR32\nBBSPATH %s/\n%s" % (self.dir, settings))
        return view_first_picture(self.dir, b"ROW.ANS", lambda caller: AnsweringClient(caller, terminal_type))

    def test_a_vt_style_client_gets_the_vt_form_in_utf8(self):
        shown = self.show(b"xterm-256color")
        self.assertIn(VT_PICTURE, shown)
        self.assertNotIn(b"\xcd", shown, "no CP437 byte reaches a UTF-8 terminal")
        # The end prompt stands on the window's last row, below the picture.
        self.assertIn(b"\x1b[25;1fPress <Enter> to continue", shown)

    def test_a_bbs_terminal_gets_the_file_as_it_is_in_cp437(self):
        for terminal_type in (b"syncterm", b"ANSI", None):
            with self.subTest(terminal_type=terminal_type):
                shown = self.show(terminal_type)
                self.assertIn(PICTURE, shown)
                self.assertNotIn("\u2550".encode(), shown)

    def test_the_sysops_setting_outweighs_what_the_client_says(self):
        shown = self.show(b"xterm-256color", "TERMINAL BBS\n")
        self.assertIn(PICTURE, shown)
        shown = self.show(b"syncterm", "TERMINAL VT\nCHARSET UTF8\n")
        self.assertIn(VT_PICTURE, shown)
        # CHARSET given: the client's type changes the family, not the charset
        shown = self.show(b"xterm-256color", "CHARSET CP437\n")
        self.assertIn(b"\xcd" * 80 + b"\r\n\r\n", shown)


if __name__ == "__main__":
    unittest.main()
