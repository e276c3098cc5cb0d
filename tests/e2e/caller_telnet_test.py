#!/usr/bin/env python3
"""A caller on a real telnet client: the door in caller mode on a listen: line
in one tmux pane (the sysop's screen), Debian's telnet in another (the
caller's screen), both on 127.0.0.1. The BBS is a temporary folder whose art
and settings are symbolic links into demo/."""
import os
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary, caller_rows, demo_names  # noqa: E402
from loopback_port import free_port  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
# The first page of the demo's colour area whole: its legend is drawn before
# its entries, the last of which ends the page.
FIRST_PAGE = [LEGEND, " PLASMA18.ANS Plasma study number 18"]
CARRIER = "Carrier Dropped, returning to BBS."
# What telnet negotiation bytes (IAC 255, WILL/WONT/DO/DONT 251..254, SB 250,
# option codes 1, 3, 24, 31) look like when a CP437 screen draws them.
NEGOTIATION_GLYPHS = "\u00a0√ⁿ²■·☺♥↑▼"


def door_sys(name, rate, minutes, graphics="GR"):
    fields = ["COM1:", str(rate), "8", "1", str(rate), "Y", "Y", "Y", "Y", name, "London",
              "555-0100", "555-0101", "secret", "100", "5", "01/01/90", str(minutes * 60),
              str(minutes), graphics]
    return "\r\n".join(fields) + "\r\n"


class Bbs:
    """A node folder: the kit settings and a DOOR.SYS written here, the rest
    linked to demo/."""

    def __init__(self, settings, drop):
        self.dir = tempfile.mkdtemp(prefix="luma-caller-")
        for name in demo_names():
            if name != "Lanthorn.Ctl":
                os.symlink(os.path.join(DEMO, name), os.path.join(self.dir, name))
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSNAME The Lumadex Demo BBS\n"
                    "BBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\nIDLETIME 300\n" + settings)
        with open(os.path.join(self.dir, "DOOR.SYS"), "w") as f:
            f.write(drop)
        self.pidfile = os.path.join(self.dir, "door.pid")
        self.sttyfile = os.path.join(self.dir, "stty.after")

    def command(self):
        """The door as node 1; afterwards the shell records the terminal's
        modes and says it is back."""
        return ("sh -c %s; rc=$?; stty -a > %s; echo SHELL-BACK; (exit $rc)"
                % (shlex.quote("echo $$ > %s; exec %s 1" % (self.pidfile, binary("lumadex"))),
                   self.sttyfile))

    def door_pid(self):
        with open(self.pidfile) as f:
            return int(f.read())


def history(term):
    """The pane with its scrolled-off lines: the door's last screen is
    printed whole on exit, so its top rows scroll away under the shell."""
    out = subprocess.run(term.tmux("capture-pane", "-p", "-S", "-100", "-t", "t"),
                         capture_output=True, text=True)
    return out.stdout


def rows(screen, count):
    lines = screen.split("\n")
    lines += [""] * (25 - len(lines))
    return [line.rstrip() for line in lines[:count]]


class CallerTelnet(unittest.TestCase):
    def setUp(self):
        self.terms = []

    def tearDown(self):
        for t in self.terms:
            t.close()
        if getattr(self, "bbs", None):
            shutil.rmtree(self.bbs.dir, ignore_errors=True)

    def start_door(self, settings, drop=None):
        self.port = free_port()
        self.bbs = Bbs("COMDEVICE listen:127.0.0.1:%d\n" % self.port + settings,
                       drop or door_sys("Ada Lovelace", 38400, 60))
        self.door = Terminal(self.bbs.command(), self.bbs.dir)
        self.terms.append(self.door)
        return self.door

    def call(self, welcome=True):
        self.door.wait_for("Waiting for a telnet caller on 127.0.0.1:%d" % self.port)
        self.caller = Terminal("telnet 127.0.0.1 %d" % self.port, self.bbs.dir,
                               env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.terms.append(self.caller)
        if welcome:
            self.caller.past_welcome()
        return self.caller

    def telnet_pid(self):
        return self.caller.pid_of("telnet 127.0.0.1 %d" % self.port)

    def assert_same_text(self, expect, timeout=10.0):
        """Rows 1..24 of both screens become equal (row 25 is the sysop's
        status line) once the caller's shows expect (a text, or a list of
        texts all on one screen); returns the caller's rows."""
        self.caller.wait_for_all([expect] if isinstance(expect, str) else expect, timeout)
        end = time.time() + timeout
        while True:
            local, remote = rows(self.door.screen(), 24), caller_rows(self.caller.screen())
            if local == remote:
                break
            if time.time() > end:
                diff = ["%2d sysop : %r\n   caller: %r" % (i + 1, a, b)
                        for i, (a, b) in enumerate(zip(local, remote)) if a != b]
                self.fail("screens differ:\n" + "\n".join(diff))
            time.sleep(0.05)
        text = "\n".join(remote)
        for glyph in NEGOTIATION_GLYPHS:
            self.assertNotIn(glyph, text, "negotiation byte shown as text")
        return remote

    def prompt_row(self, rows_):
        return [r for r in rows_ if r.startswith(MENU)][-1]

    def wait_prompt(self, expect, timeout=5.0):
        """The last menu prompt on both screens reads exactly expect."""
        end = time.time() + timeout
        while True:
            rows_ = [rows(t.screen(), 24) for t in (self.door, self.caller)]
            got = [self.prompt_row(r) for r in rows_]
            if got == [expect, expect] and rows_[0] == rows_[1]:
                return rows_[1]
            if time.time() > end:
                self.fail("prompt rows %r, expected %r" % (got, expect))
            time.sleep(0.05)

    def test_telnet_caller_drives_menu_and_browser(self):
        door = self.start_door("CHARSET UTF8\n")
        s = door.wait_for("Waiting for a telnet caller")
        # The sysop sees who is calling while the door waits for the line.
        for text in ("Com port information", "Baud rate: 38400", "Local: FALSE", "Graphics: 3",
                     "Time left: 60", "Com Port: 1", "User: Ada Lovelace"):
            self.assertIn(text, s)
        tel = self.call()
        r = self.assert_same_text(MENU)
        # Nothing the client negotiated arrived as a key: the prompt is empty.
        self.assertEqual(self.prompt_row(r), MENU)
        self.assertIn("[2] Moving pictures and ANSI music", r)
        self.assertIn("ADA LOVELACE", door.screen().split("\n")[24])

        tel.type("1")
        # The client's own echo is off: the digit shows once, from the door.
        r = self.assert_same_text(MENU + " 1")
        tel.send("Enter")
        r = self.assert_same_text(FIRST_PAGE)
        self.assertIn(" COLORS.ANS   The sixteen colours and eight backgrounds", r)
        # Single keys without Enter: the client is in character mode.
        tel.type("d")
        time.sleep(0.3)
        tel.type("u")
        time.sleep(0.3)
        tel.send("Enter")
        r = self.assert_same_text("Press <Enter> to continue")
        self.assertIn("THE SIXTEEN COLOURS", r[1])
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.type("?")
        r = self.assert_same_text("Press")
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.type("q")
        self.assert_same_text(MENU)
        tel.type("3")
        tel.send("Enter")
        r = self.assert_same_text("DISC.ASC")
        tel.send("Enter")
        self.assert_same_text("Press <Enter> to continue")
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.type("q")
        self.assert_same_text(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)
        tel.wait_for("Connection closed by foreign host.")
        self.assertIn("Thanks for looking around the demo gallery!", tel.screen())

    def test_sysop_screens_give_the_callers_page_back(self):
        # The sysop's Alt-H and Alt-I over the caller's list: while the
        # sysop reads, the caller is told to wait; afterwards the caller's
        # terminal shows the list as it was (the notice gone), the same as
        # the sysop's screen again, and the next key acts on it.
        door = self.start_door("CHARSET UTF8\n")
        tel = self.call()
        self.assert_same_text(MENU)
        tel.type("1")
        tel.send("Enter")
        before = self.assert_same_text(FIRST_PAGE)
        for key, title in (("M-h", "Lanthorn Help"), ("M-i", "Current system information")):
            with self.subTest(key=key):
                door.send(key)
                door.wait_for(title)
                tel.wait_for("Sysop using system, please stand-by....")
                door.type("x")
                end = time.time() + 10
                while "stand-by" in tel.screen() and time.time() < end:
                    time.sleep(0.05)
                self.assertEqual(self.assert_same_text(FIRST_PAGE), before)
        tel.send("Enter")
        self.assert_same_text("Press <Enter> to continue")
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.type("q")
        self.assert_same_text(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)

    def wait_exit_within(self, seconds):
        t0 = time.monotonic()
        code = self.door.exit_code(timeout=seconds + 3)
        took = time.monotonic() - t0
        self.assertLess(took, seconds, "the door took %.2f s to end" % took)
        return code

    def start_picture(self):
        """Starts VALLEY.ANS, which takes seconds to send at 38400 bps, and
        returns once the first rows have reached the caller."""
        self.start_door("CHARSET UTF8\n")
        tel = self.call()
        self.assert_same_text(MENU)
        tel.type("1")
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.type("d")
        time.sleep(0.3)
        tel.send("Enter")
        tel.wait_for("░          ░")

    def assert_picture_cut_short(self):
        s = history(self.door)
        self.assertIn(CARRIER, s)
        # the picture stopped where it was: its end prompt never came
        self.assertNotIn("Press <Enter> to continue", s)
        return s

    def test_killed_client_drops_carrier_mid_picture(self):
        self.start_picture()
        os.kill(self.telnet_pid(), signal.SIGKILL)
        self.assertEqual(self.wait_exit_within(2.0), 0)
        self.assert_picture_cut_short()

    def test_hangup_signal_ends_the_door_like_a_lost_carrier(self):
        self.start_picture()
        os.kill(self.bbs.door_pid(), signal.SIGHUP)
        self.assertEqual(self.wait_exit_within(2.0), 0)
        self.door.wait_for("SHELL-BACK")
        lines = self.assert_picture_cut_short().split("\n")
        self.assertLess(max(i for i, l in enumerate(lines) if CARRIER in l),
                        max(i for i, l in enumerate(lines) if "SHELL-BACK" in l))
        with open(self.bbs.sttyfile) as f:
            modes = f.read().split()
        for mode in ("icanon", "echo", "icrnl", "opost", "isig"):
            self.assertIn(mode, modes, "terminal left with -%s" % mode)
        # (its first letter may go into an escape sequence the hang-up cut short)
        self.caller.wait_for("onnection closed by foreign host.")

    def test_utf8_caller_sees_unicode_and_types_cp437(self):
        door = self.start_door("CHARSET UTF8\n")
        tel = self.call()
        self.assert_same_text(MENU)
        # A letter beyond ASCII arrives as one CP437 character, which the
        # prompt's filter shows as one "." (two would mean raw UTF-8 bytes).
        tel.type("é")
        self.wait_prompt(MENU + " .")
        tel.send("C-h")
        self.wait_prompt(MENU)
        # In chat the caller's keys are shown as they came: CP437 on the
        # sysop's screen, drawn as the same letters.
        door.send("M-c")
        self.assert_same_text("Chat mode enabled. ESC exits.")
        tel.type("Grüße, café ─│½")
        r = self.assert_same_text("Grüße, café ─│½")
        door.send("Escape")
        time.sleep(0.3)
        tel.type("1")
        tel.send("Enter")
        self.assert_same_text(LEGEND)
        tel.send("Enter")
        r = self.assert_same_text("Press <Enter> to continue")
        self.assertEqual(r[0].strip(), "╔" + "═" * 58 + "╗")
        self.assertEqual(r[1].strip()[0] + r[1].strip()[-1], "║║")
        self.assertEqual(r[2].strip(), "╚" + "═" * 58 + "╝")
        self.assertIn("████████▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒░░░░░░░░", r[4])

    def test_fast_animation_leaves_the_same_screen_on_both_sides(self):
        # With no pause the picture's local copy is drawn beside the line, on
        # a thread of its own: when the prompt comes the sysop's screen must
        # show what the caller's terminal shows. Our own animation, 400 KB:
        # at once on the help line's row, then cells drawn over and over
        # (padded with saves as real animations are), a last word on top.
        rnd = random.Random(11)
        parts = [b"\x1b[2J\x1b[24;1H\x1b[0;1;33m*"]
        size = 0
        while size < 400_000:
            part = b"\x1b[%d;%dH\x1b[0;%d;%dm%c" % (rnd.randint(1, 23), rnd.randint(1, 79),
                                                 30 + rnd.randint(0, 7), 40 + rnd.randint(0, 7),
                                                 rnd.choice(b"\xb0\xb1\xb2\xdb"))
            part += b"\x1b[s" * rnd.randint(0, 8)
            parts.append(part)
            size += len(part)
        parts.append(b"\x1b[12;30H\x1b[0;1;37;44mBESIDE THE LINE\x1b[0m")
        self.start_door("CHARSET UTF8\nEMULATEBAUD 0\n")
        area = os.path.join(self.bbs.dir, "ANIM")
        os.mkdir(area)
        with open(os.path.join(area, "FAST.ANS"), "wb") as f:
            f.write(b"".join(parts))
        with open(os.path.join(area, "Files.BBS"), "wb") as f:
            f.write(b"FAST.ANS     Drawn over and over\r\n")
        os.unlink(os.path.join(self.bbs.dir, "Lumadex.ctl"))
        with open(os.path.join(self.bbs.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n 1 ANIM\nENDAREATABLE\nDESCTABLE\n1 Animations\nENDDESCTABLE\n")
        tel = self.call(welcome=False)
        self.assert_same_text(LEGEND)
        for _ in range(2):  # twice: the second time on a screen it drew before
            tel.send("Enter")
            r = self.assert_same_text("Press <Enter> to continue", timeout=30)
            self.assertEqual(r[11][29:44], "BESIDE THE LINE")
            self.assertTrue(set(r[5]) & set("░▒▓█"), r[5])
            tel.send("Enter")
            self.assert_same_text(LEGEND)
        tel.type("q")
        self.assertEqual(self.door.exit_code(), 0)

    def test_mintime_refuses_a_caller_with_too_little_time(self):
        # The line is opened first, so the refused caller reads why.
        door = self.start_door("MINTIME 5\n", door_sys("Grace Hopper", 9600, 3, "NG"))
        tel = self.call(welcome=False)
        tel.wait_for("You don't have enough time left to use this door")
        self.assertEqual(door.exit_code(), 0)
        tel.wait_for("Connection closed by foreign host.")
        s = history(door)
        for text in ("Com port information", "Baud rate: 9600", "Graphics: 1", "Time left: 3",
                     "Com Port: 1", "User: Grace Hopper", "Waiting for a telnet caller",
                     "You don't have enough time left to use this door"):
            self.assertIn(text, s)


if __name__ == "__main__":
    unittest.main()
