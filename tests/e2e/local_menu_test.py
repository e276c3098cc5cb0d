#!/usr/bin/env python3
"""The door in a real terminal: local mode over the demo BBS, from the name
prompt to the version screen and back out, and its end states."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")


class LocalMenu(unittest.TestCase):
    def setUp(self):
        self.term = None

    def tearDown(self):
        if self.term:
            self.term.close()

    def start(self, args, cwd=DEMO, env=None):
        self.term = Terminal(binary("lumadex") + " " + args, cwd, env)
        return self.term

    def test_menu_version_and_quit(self):
        t = self.start("/L")
        t.log_in()
        s = t.wait_for("Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?")
        # "Select desired picture area or Q to quit" is written first, but the
        # built-in list clears the screen right after it, as it always did.
        self.assertIn("[1] Colour pictures", s)
        self.assertIn("[3] ASCII art", s)
        # the list's colours: "[" in light red, the number in white, the title in green
        colours = t.colours()
        self.assertIn("\x1b[91m[\x1b[97m2\x1b[91m] \x1b[32mMoving pictures", colours)
        t.type("v")
        t.send("Enter")
        s = t.wait_for("version 1.03")
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0)
        # the terminal is back to normal: the shell's screen shows the last door screen
        s = t.screen()
        self.assertIn("Thanks for looking around the demo gallery!", s)

    def test_fatal_message_stays_readable(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "Lanthorn.Ctl"), "w") as f:
                f.write("SYSOPFIRST A\n")
            t = self.start("/S", cwd=d)
            self.assertEqual(t.exit_code(), 0)
            self.assertIn("**** Error, Cannot find param file, Lumadex.ctl. Program halted.", t.screen())

    def test_configuration_named_on_the_command_line(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "Lanthorn.Ctl"), "w") as f:
                f.write("SYSOPFIRST A\n")
            with open(os.path.join(d, "Lumadex.ctl"), "w") as f:
                f.write("AREATABLE\n1 x\nENDAREATABLE\n\n")
            t = self.start("/S PICS.CTL", cwd=d)
            self.assertEqual(t.exit_code(), 0)
            self.assertIn("Cannot find param file, PICS.CTL.", t.screen())


if __name__ == "__main__":
    unittest.main()
