#!/usr/bin/env python3
"""lumadex --check as a sysop runs it in a node folder: the demo as shipped
is clean; a copy with the slips a sysop makes names each by its file and
line; a node's own Lanthor2.Ctl and a broken drop file are read as that
node's door reads them; and a door that stops on its configuration says
where on standard error and in its log."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, binary, ignore_door_run_files  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")


def check(folder, *args, env=None):
    run = subprocess.run([binary("lumadex"), "--check", *args], cwd=folder, env=env,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
    return run.returncode, run.stdout, run.stderr


def line_of(path, pattern):
    with open(path, encoding="latin-1") as f:
        for n, line in enumerate(f, 1):
            if re.search(pattern, line):
                return n
    raise AssertionError("%s: no line matches %r" % (path, pattern))


class ConfigCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-check-")
        shutil.copytree(DEMO, self.dir, dirs_exist_ok=True, symlinks=True, ignore=ignore_door_run_files)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def edit(self, name, change):
        with open(self.path(name), encoding="latin-1") as f:
            text = f.read()
        with open(self.path(name), "w", encoding="latin-1") as f:
            f.write(change(text))

    def test_the_demo_is_clean(self):
        for args in ((), ("1",), ("1", "Lumadex.ctl")):
            with self.subTest(args=args):
                self.assertEqual(check(DEMO, *args), (0, "", ""))

    def test_a_sysops_slips_are_named_by_file_and_line(self):
        ctl = self.path("Lumadex.ctl")
        self.edit("Lumadex.ctl", lambda t: t.replace("ARCHIVEMAXTIME 60", "ARCHIVEMAXTIMES 60")
                  .replace("UNPACKER ARJ arj ", "UNPACKER ARJ arjj "))
        shutil.rmtree(self.path("ART", "ASCII"))
        code, out, err = check(self.dir)
        self.assertEqual(code, 1)
        self.assertEqual(out, "")
        self.assertEqual(err.splitlines(), [
            "%s:%d: area 3: its folder %s is missing"
            % (ctl, line_of(ctl, r"^ 3 ART\\ASCII"), self.path("ART", "ASCII")),
            "%s:%d: unknown keyword ARCHIVEMAXTIMES (the line is ignored)"
            % (ctl, line_of(ctl, "^ARCHIVEMAXTIMES")),
            "%s:%d: UNPACKER ARJ: arjj is not found on PATH" % (ctl, line_of(ctl, "^UNPACKER ARJ")),
        ])
        # A misspelt ARCHIVEDIR leaves the unpackers nowhere to unpack: the
        # door would stop on that, and a listing that is gone is named too.
        self.edit("Lumadex.ctl", lambda t: t.replace("ARCHIVEDIR WORK", "ARCHIVEDIRR WORK"))
        os.remove(self.path("ART", "MOTION", "Files.BBS"))
        code, out, err = check(self.dir)
        self.assertEqual(code, 1)
        lines = err.splitlines()
        for expect in ("%s:%d: unknown keyword ARCHIVEDIRR (the line is ignored)" % (ctl, line_of(ctl, "^ARCHIVEDIRR")),
                       "%s: USEUNPACKER lines without an ARCHIVEDIR to unpack into" % ctl,
                       "%s:%d: area 2: its listing %s is missing"
                       % (ctl, line_of(ctl, r"^ 2 ART\\MOTION"), self.path("ART", "MOTION", "Files.BBS"))):
            self.assertIn(expect, lines)

    def test_a_fifo_or_device_as_a_configuration_is_named_not_waited_on(self):
        # A careless sysop's kit configuration: a FIFO nobody writes, or an
        # endless device. --check names it at once and stops no later.
        kit = self.path("Lanthorn.Ctl")
        for make in (lambda: os.mkfifo(kit), lambda: os.symlink("/dev/zero", kit)):
            os.remove(kit)
            make()
            with self.subTest(kit=os.readlink(kit) if os.path.islink(kit) else "FIFO"):
                code, _, err = check(self.dir, "1")
                self.assertEqual(code, 1)
                self.assertIn("%s: cannot be read: not a regular file" % kit, err)
        # the door's own configuration as a FIFO is named too
        os.remove(kit)
        shutil.copy(os.path.join(DEMO, "Lanthorn.Ctl"), kit)
        fifo = self.path("fifo.ctl")
        os.mkfifo(fifo)
        code, _, err = check(self.dir, "1", "fifo.ctl")
        self.assertEqual(code, 1)
        self.assertIn(fifo + ": cannot be read", err)

    def test_each_node_is_read_as_its_door_reads_it(self):
        with open(self.path("Lanthor2.Ctl"), "w") as f:
            f.write("BBSTYPE PCB14\nSTATUS on\nLOGFILE logs\\node#.log\n")
        # node 2 takes its own kit file; node 1 the shared one
        code, _, err = check(self.dir, "2")
        self.assertEqual(code, 1)
        kit2 = self.path("Lanthor2.Ctl")
        self.assertEqual(err.splitlines(), [
            "%s:2: Invalid Parameter, STATUS on" % kit2,
            "%s:3: unknown keyword LOGFILE (the line is ignored)" % kit2,
        ])
        self.assertEqual(check(self.dir, "1")[0], 0)
        # a drop file the door would stop on, when one is there
        with open(self.path("PCBOARD.SYS"), "wb") as f:
            f.write(b"-1 0 too short")
        code, _, err = check(self.dir, "2")
        self.assertEqual(code, 1)
        self.assertRegex(err, r"(?m)^%s: the door stops on this drop file: .+$" % re.escape(self.path("PCBOARD.SYS")))
        # a log and a work folder that cannot be written, in Lumadex.ctl
        ctl = self.path("Lumadex.ctl")
        self.edit("Lumadex.ctl", lambda t: t.replace("ARCHIVEDIR WORK", "ARCHIVEDIR /proc/lumadex-work")
                  + "LOGFILE /proc/lumadex-node#.log\n")
        code, _, err = check(self.dir, "1")
        self.assertEqual(code, 1)
        self.assertEqual(err.splitlines(), [
            "%s:%d: ARCHIVEDIR /proc/lumadex-work does not exist and cannot be made" % (ctl, line_of(ctl, "^ARCHIVEDIR ")),
            "%s:%d: LOGFILE /proc/lumadex-node1.log cannot be made: its folder is missing or not writable"
            % (ctl, line_of(ctl, "^LOGFILE ")),
        ])

    def test_a_door_that_stops_says_where(self):
        ctl = self.path("Lumadex.ctl")
        log = self.path("door.log")
        self.edit("Lumadex.ctl", lambda t: t + "INCLUDE .ANS\nEXCLUDE .ASC\nLOGFILE %s\n" % log)
        env = dict(os.environ, LUMADEX_DISPLAY="none")
        run = subprocess.run([binary("lumadex"), "/S"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 1)
        where = "%s:%d: INCLUDE and EXCLUDE in one file: only one of them may be used" % (ctl, line_of(ctl, "^EXCLUDE"))
        # the door's own message for the caller, the file and line beside it
        self.assertIn("You can't use INCLUDE & EXCLUDE", run.stdout + run.stderr)
        self.assertIn("lumadex: " + where + "\n", run.stderr)
        with open(log) as f:
            events = [l.split(" node 0 ", 1)[1].rstrip("\n") for l in f]
        self.assertEqual(events, ["configuration error: " + where, "session end: configuration error"])
        # the check names the same line
        code, _, err = check(self.dir)
        self.assertEqual(code, 1)
        self.assertIn(where, err.splitlines())


if __name__ == "__main__":
    unittest.main()
