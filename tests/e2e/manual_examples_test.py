#!/usr/bin/env python3
"""The command lines lumadex(1) prints for callers on the command line
(BBSTYPE LINE-A and LINE-B), run as a sysop would copy them: each must
reach the area menu over a copy of the demo BBS, with the caller the
example names."""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, WELCOME_END, Terminal, binary, ignore_door_run_files  # noqa: E402

MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
ANSI_QUESTION = "Can your system support ANSI ?"


def page_text(name):
    """A page's source with the roff escapes for minus signs undone."""
    with open(os.path.join(SOURCE, "man", name), encoding="utf-8") as f:
        return f.read().replace("\\-", "-")


def section_commands(text, start, end):
    """The command lines set in bold (".B lumadex ..." or ".BR \"...\"")
    between two marks of a page."""
    part = text[text.index(start):text.index(end, text.index(start))]
    return [quoted or plain for quoted, plain in
            re.findall(r'^\.BR? (?:"([^"]+)".*|((?:lumadex|ln) [^"\n]+))$', part, re.M)]


class CommandLineCallers(unittest.TestCase):
    def setUp(self):
        self.term = None
        self.tmp = tempfile.mkdtemp(prefix="luma-manual-")
        self.node = os.path.join(self.tmp, "node1")
        shutil.copytree(os.path.join(SOURCE, "demo"), self.node, ignore=ignore_door_run_files)
        self.page = page_text("lumadex.1")

    def tearDown(self):
        if self.term:
            self.term.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def bbstype(self, kind):
        path = os.path.join(self.node, "Lanthorn.Ctl")
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(re.sub(r"(?m)^BBSTYPE .*$", "BBSTYPE " + kind, text))

    def run_example(self, command):
        words = shlex.split(command)
        self.assertEqual(words[0], "lumadex", command)
        self.term = Terminal(" ".join([binary("lumadex")] + [shlex.quote(w) for w in words[1:]]),
                             self.node)
        return self.term

    def reach_menu(self, t, command):
        # the demo's welcome waits for a key where the caller has ANSI
        end = time.time() + 15
        while MENU not in t.screen() and time.time() < end:
            if WELCOME_END in t.screen():
                t.send("Enter")
            time.sleep(0.2)
        s = t.wait_for(MENU, timeout=1)
        self.assertNotIn("Cannot find param file", s, command)
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0, command)

    def test_line_a_examples_reach_the_menu(self):
        self.bbstype("LINE-A")
        commands = section_commands(self.page, "BBSTYPE LINE-A", "BBSTYPE LINE-B")
        self.assertTrue(commands, "lumadex(1) gives no LINE-A example")
        for command in commands:
            with self.subTest(command=command):
                named = [w for w in shlex.split(command)[2:] if not w.startswith(("/", "-"))]
                for name in named:
                    shutil.copy(os.path.join(self.node, "Lumadex.ctl"), os.path.join(self.node, name))
                t = self.run_example(command)
                self.reach_menu(t, command)
                self.term.close()
                self.term = None

    def test_line_b_example_reaches_the_menu(self):
        self.bbstype("LINE-B")
        commands = section_commands(self.page, "BBSTYPE LINE-B", '.SH "SYSOP KEYS"')
        for link in [c for c in commands if c.startswith("ln ")]:
            subprocess.run(shlex.split(link), cwd=self.node, check=True)
        commands = [c for c in commands if c.startswith("lumadex ")]
        self.assertEqual(len(commands), 1, commands)
        t = self.run_example(commands[0])
        # LINE-B carries no graphics flag: the door asks once
        t.wait_for(ANSI_QUESTION, timeout=15)
        t.type("y")
        self.reach_menu(t, commands[0])


if __name__ == "__main__":
    unittest.main()
