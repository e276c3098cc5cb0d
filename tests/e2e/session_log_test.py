#!/usr/bin/env python3
"""LOGFILE: a telnet caller's sessions on node 1 leave one stamped line per
event in the log: who called on which line, the areas, every picture and
archive opened, the sysop's keys, and how each session ended."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import Terminal, binary  # noqa: E402
from node_bbs import END_PROMPT, LEGEND, MENU, PASSWORD, NodeBbs, spy_socket  # noqa: E402

STAMP = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d node 1 (.*)$")


class SessionLog(unittest.TestCase):
    def setUp(self):
        self.terms = []
        self.bbs = None
        # the door's spy socket goes here, away from other tests' doors
        self.runtime = tempfile.mkdtemp(prefix="luma-runtime-")

    def tearDown(self):
        for t in self.terms:
            t.close()
        if self.bbs:
            self.bbs.remove()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def session(self, logfile):
        """Starts node 1 with the log setting in Lumadex.ctl and a telnet
        caller; returns (door, caller) at the area menu."""
        if self.bbs is None:
            self.bbs = NodeBbs()
            os.mkdir(self.bbs.path("logs"))
        with open(self.bbs.path("Lumadex.ctl"), "a") as f:
            f.write("LOGFILE %s\n" % logfile)
        door = Terminal(binary("lumadex") + " 1", self.bbs.dir, env={"XDG_RUNTIME_DIR": self.runtime})
        self.terms.append(door)
        door.wait_for("Waiting for a telnet caller")
        tel = Terminal(self.bbs.telnet(), self.bbs.dir)
        self.terms.append(tel)
        tel.past_welcome()
        tel.wait_for(MENU)
        return door, tel

    def open_row(self, tel, row, expect):
        tel.type("t")
        for _ in range(row - 1):
            time.sleep(0.15)
            tel.type("d")
        time.sleep(0.15)
        tel.send("Enter")
        return tel.wait_for(expect, 20)

    def enter_area(self, tel, number):
        tel.type(str(number))
        tel.send("Enter")
        tel.wait_for(LEGEND)

    def events(self):
        # A name that does not exist yet is created as it was written.
        self.assertEqual(os.listdir(self.bbs.path("logs")), ["NODE1.LOG"])
        with open(self.bbs.path("logs", "NODE1.LOG"), encoding="latin-1") as f:
            text = f.read()
        self.assertNotIn(PASSWORD, text)
        out = []
        for line in text.splitlines():
            m = STAMP.match(line)
            self.assertIsNotNone(m, "line without its stamp and node: %r" % line)
            out.append(m.group(1))
        return out

    def test_sessions_log_caller_pictures_archives_keys_and_their_end(self):
        # The first session names the log the DOS way, relative to the node
        # folder (whose "logs" is lower case on the host).
        door, tel = self.session("LOGS\\NODE#.LOG")
        door.send("M-i")
        door.wait_for("Current system information")
        door.send("Enter")
        self.enter_area(tel, 1)
        self.open_row(tel, 1, END_PROMPT)
        tel.send("Enter")
        tel.wait_for(LEGEND)
        tel.type("q")
        tel.wait_for(MENU)
        self.enter_area(tel, 4)
        self.open_row(tel, 1, "Contents of ART.ZIP")
        tel.wait_for(LEGEND)
        self.open_row(tel, 4, END_PROMPT)  # the first picture inside
        tel.send("Enter")
        tel.wait_for(LEGEND)
        tel.type("q")
        tel.wait_for("Archives of our pictures")
        tel.type("q")
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)
        first = self.events()
        self.assertEqual(first, [
            "session start: caller ADA LOVELACE, line listen:127.0.0.1:%d, rate 38400, "
            "60 minutes left" % self.bbs.port,
            "sysop's console published at %s" % spy_socket(self.runtime, self.bbs.dir),
            "sysop key Alt-I (system information)",
            "area 1 entered: Colour pictures: bars, a valley and plasma studies",
            # every file by its path on disk, as the sysop can copy it
            "picture %s: opened, %d bytes"
            % (self.bbs.path("ART", "COLOR", "COLORS.ANS"),
               os.path.getsize(self.bbs.path("ART", "COLOR", "COLORS.ANS"))),
            "area 4 entered: Archives of our pictures: ZIP, LZH and ARJ",
            "archive %s: unpacked" % self.bbs.path("ART", "PACKED", "ART.ZIP"),
            # the node unpacks below the work folder, which is emptied at the
            # end; ART.ZIP holds the demo's own COLORS.ANS
            "picture %s: opened, %d bytes"
            % (self.bbs.path("WORK", "NODE1", "COLORS.ANS"),
               os.path.getsize(self.bbs.path("ART", "COLOR", "COLORS.ANS"))),
            "session end: quit",
        ])

        # The second names the same file by its Linux path; the caller
        # hangs up at the menu. Its lines follow the first session's.
        for t in self.terms:
            t.close()
        self.terms = []
        door, tel = self.session(self.bbs.path("logs", "NODE#.LOG"))
        os.kill(tel.pid_of(self.bbs.telnet()), signal.SIGKILL)
        self.assertEqual(door.exit_code(), 0)
        second = self.events()[len(first):]
        self.assertEqual(second[0].split(",")[0], "session start: caller ADA LOVELACE")
        self.assertEqual(second[2:], ["session end: carrier lost"])

    def headless_session(self, logfile, caller="Ada Lovelace"):
        """Node 1 as a BBS runs it: headless, its standard error kept in
        door.out; and a telnet caller at the area menu."""
        self.bbs = NodeBbs(caller=caller, door_settings="LOGFILE %s\n" % logfile)
        env = dict(os.environ, LUMADEX_DISPLAY="none", XDG_RUNTIME_DIR=self.runtime)
        out = open(self.bbs.path("door.out"), "w")
        door = subprocess.Popen([binary("lumadex"), "1"], cwd=self.bbs.dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=out, start_new_session=True)
        out.close()
        command = "sh -c 'for i in $(seq 100); do %s && break; sleep 0.1; done'" % self.bbs.telnet()
        tel = Terminal(command, self.bbs.dir)
        self.terms.append(tel)
        tel.past_welcome()
        tel.wait_for(MENU)
        return door, tel

    def quit(self, door, tel):
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.wait(timeout=20), 0)
        with open(self.bbs.path("door.out"), encoding="latin-1") as f:
            return f.read()

    def test_a_log_another_user_planted_is_refused_and_the_sysop_told_why(self):
        # LOGFILE in a folder that every user may write; another user plants
        # the node's log there before the door starts.
        cases = [
            ("symbolic link to a file of the door's user",
             lambda at, precious: os.symlink(precious, at), "it is a symbolic link"),
            ("dangling symbolic link",
             lambda at, precious: os.symlink(precious + ".new", at), "it is a symbolic link"),
            ("hard link to a file of the door's user",
             lambda at, precious: os.link(precious, at), "it has 2 names (a hard link)"),
        ]
        for name, plant, reason in cases:
            with self.subTest(name):
                shared = tempfile.mkdtemp(prefix="luma-shared-")
                try:
                    os.chmod(shared, 0o777)
                    precious = os.path.join(shared, "precious")
                    with open(precious, "w") as f:
                        f.write("the door user's own\n")
                    at = os.path.join(shared, "node1.log")
                    plant(at, precious)
                    door, tel = self.headless_session(os.path.join(shared, "node#.log"))
                    out = self.quit(door, tel)
                    self.assertIn("Cannot open the log file %s/node#.log (%s): %s" % (shared, at, reason), out)
                    with open(precious) as f:
                        self.assertEqual(f.read(), "the door user's own\n")
                    self.assertFalse(os.path.exists(precious + ".new"))
                finally:
                    shutil.rmtree(shared, ignore_errors=True)
                    for t in self.terms:
                        t.close()
                    self.terms = []
                    self.bbs.remove()
                    self.bbs = None

    def test_control_bytes_of_the_callers_name_reach_the_log_escaped(self):
        door, tel = self.headless_session("node#.log", caller="Ada\x1b]2;owned\x07\x1b[2J\x00 Lovelace")
        self.quit(door, tel)
        with open(self.bbs.path("node1.log"), "rb") as f:
            log = f.read()
        self.assertIn(b"session start: caller ADA\\x1B]2;OWNED\\x07\\x1B[2J\\x00 LOVELACE, line ", log)
        self.assertEqual([b for b in log if b < 0x20 and b != 0x0A or 0x7F <= b < 0xA0], [])

    def test_no_log_without_the_setting(self):
        self.bbs = NodeBbs()
        door = Terminal(binary("lumadex") + " 1", self.bbs.dir)
        self.terms.append(door)
        door.wait_for("Waiting for a telnet caller")
        before = sorted(os.listdir(self.bbs.dir))
        tel = Terminal(self.bbs.telnet(), self.bbs.dir)
        self.terms.append(tel)
        tel.past_welcome()
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)
        self.assertEqual(sorted(os.listdir(self.bbs.dir)), before)


if __name__ == "__main__":
    unittest.main()
