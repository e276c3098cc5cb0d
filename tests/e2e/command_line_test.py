#!/usr/bin/env python3
"""--help and --version of lumadex, lumacmd and lumalist: an answer on
standard output, exit code 0, and nothing else done (no session, no shell,
no listing)."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import binary  # noqa: E402

VERSION = "(Lumadex) 1.03\n"


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-cmdline-")
        self.folder = os.path.join(self.dir, "node")
        os.mkdir(self.folder)
        # A shell that leaves a mark when it is started.
        self.mark = os.path.join(self.dir, "shell-started")
        self.shell = os.path.join(self.dir, "shell")
        with open(self.shell, "w") as f:
            f.write("#!/bin/sh\ntouch %s\n" % self.mark)
        os.chmod(self.shell, stat.S_IRWXU)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_program(self, program, option):
        env = dict(os.environ, SHELL=self.shell, COMSPEC=self.shell, LUMADEX_DISPLAY="none")
        return subprocess.run([binary(program), option], cwd=self.folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)

    def test_help_and_version_answer_on_standard_output_and_do_nothing_else(self):
        cases = [
            ("lumadex", "--help", "Usage: lumadex NODE", ["lumadex --spy", "lumadex /L", "lumadex(1)"]),
            ("lumacmd", "--help", "Usage: lumacmd /C BATCHFILE", ["lumacmd(1)", "sysop's shell"]),
            ("lumalist", "--help", "Usage: lumalist [FOLDER]", ["Files.BBS", "lumalist(1)"]),
            ("lumadex", "--version", "lumadex " + VERSION, []),
            ("lumacmd", "--version", "lumacmd " + VERSION, []),
            ("lumalist", "--version", "lumalist " + VERSION, []),
        ]
        for program, option, start, mentions in cases:
            with self.subTest(program=program, option=option):
                r = self.run_program(program, option)
                self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
                self.assertTrue(r.stdout.startswith(start), r.stdout)
                if option == "--version":
                    self.assertEqual(r.stdout, start)
                for word in mentions:
                    self.assertIn(word, r.stdout)
                # no shell, no session's files, no listing
                self.assertFalse(os.path.exists(self.mark), "%s %s started the shell" % (program, option))
                self.assertEqual(os.listdir(self.folder), [])

    def test_the_dos_help_option_stays_the_doors_own_screen(self):
        r = self.run_program("lumadex", "/?")
        self.assertNotIn("Usage: lumadex", r.stdout)
        self.assertIn("Command Line options", r.stderr)


if __name__ == "__main__":
    unittest.main()
