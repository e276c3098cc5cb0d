#!/usr/bin/env python3
"""Looking inside archives with the real unpackers (unzip, lhasa, arj), the
bundled lumacmd and lumalist: in local mode over a copy of the demo, and as a
telnet caller with swapping on. Every BBS is a temporary copy of demo/, so
nothing is ever written into the repository."""
import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary, demo_names  # noqa: E402
from loopback_port import free_port  # noqa: E402,F401

DEMO = os.path.join(SOURCE, "demo")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
AREA_TITLE = "Archives of our pictures"
NOTICE = "I am unpacking the archive"
WAIT = "Please wait a moment ...."
PRESS = "Press any key to continue ...."
CANNOT_UNPACK = "This archive cannot be unpacked .. sorry."
END_PROMPT = "Press <Enter> to continue"
SWAP = "LUMA.SWP"
# The same SWAPFILENAME on node 1: each node of a folder swaps to its own file.
NODE1_SWAP = "LUMA1.SWP"
NODE1_BATCH = "$$LUMA1.BAT"


def make_zip(path, members):
    """A ZIP of (name, data, is_link) members; a link's data is its target,
    stored the Unix way so that unzip restores it as a symbolic link."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data, is_link in members:
            info = zipfile.ZipInfo(name, date_time=(1994, 1, 3, 18, 7, 40))
            info.create_system = 3
            info.external_attr = ((0o120777 if is_link else 0o100644) << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def alive(pid):
    """True while the process runs (an unreaped zombie counts as gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def wait_gone(t, text, timeout=10.0):
    """Waits until text has left the terminal's screen."""
    end = time.time() + timeout
    while text in t.screen():
        if time.time() > end:
            raise AssertionError("%r stayed on the screen:\n%s" % (text, t.screen()))
        time.sleep(0.05)


def door_sys(name, minutes=60):
    fields = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", name, "London",
              "555-0100", "555-0101", "secret", "100", "5", "01/01/90", str(minutes * 60),
              str(minutes), "GR"]
    return "\r\n".join(fields) + "\r\n"


class FolderPeak(threading.Thread):
    """Walks a folder again and again while it runs, and keeps the most
    bytes of regular files it saw there at once (a sample: the true peak
    may lie a little above it)."""

    def __init__(self, folder):
        super().__init__(daemon=True)
        self.folder = folder
        self.peak = 0
        self.done = threading.Event()

    def measure(self):
        total, todo = 0, [self.folder]
        while todo:
            try:
                with os.scandir(todo.pop()) as it:
                    for e in it:
                        try:
                            if e.is_dir(follow_symlinks=False):
                                todo.append(e.path)
                            elif e.is_file(follow_symlinks=False):
                                total += e.stat(follow_symlinks=False).st_size
                        except OSError:
                            pass
            except OSError:
                pass
        return total

    def run(self):
        while not self.done.is_set():
            self.peak = max(self.peak, self.measure())

    def stop(self):
        self.done.set()
        self.join()
        return self.peak


def stage_zeros(folder, count, size):
    """count files of size zero bytes each (sparse: nothing on disk), named
    Z0000.ANS on; the packers read them as zeros."""
    os.makedirs(folder)
    names = ["Z%04d.ANS" % i for i in range(count)]
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.truncate(size)
    return names


# The packer that makes each kind of archive of the files in the current
# folder (the unpackers are the guide's lines, 7z's as the demo comments it).
PACKERS = {
    "ZIP": lambda archive, names: ["zip", "-q", "-1", archive] + names,
    "7Z": lambda archive, names: ["7z", "a", "-bd", "-y", archive] + names,
    "LZH": lambda archive, names: ["jlha", "a", archive] + names,
    "ARJ": lambda archive, names: ["arj", "a", "-y", archive] + names,
    "ARC": lambda archive, names: ["arc", "a", archive] + names,
}
SEVEN_ZIP = "UNPACKER 7Z 7z x -y -bd -o%2 %1 > NUL\nUSEUNPACKER 7Z .7Z\n"


def pack(kind, archive, folder, names):
    subprocess.run(PACKERS[kind](archive, names), cwd=folder, check=True, stdout=subprocess.DEVNULL)


class Bbs:
    """A copy of the demo BBS in a temporary folder, with its own WORK folder
    and a bin folder for the test's helper programs (put first on PATH)."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="luma-archive-")
        # What the BBS folder holds before any door runs in it: the demo's own
        # files, not the lock or batch file of a door that runs in demo/ itself
        # at the same moment (another test's).
        self.before = ["WORK", "bin"]
        for name in demo_names():
            src = os.path.join(DEMO, name)
            if name == "WORK":
                continue
            self.before.append(name)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(self.dir, name))
            else:
                shutil.copy(src, self.dir)
        os.mkdir(self.path("WORK"))
        os.mkdir(self.path("bin"))
        self.packed = self.path("ART", "PACKED")

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def edit(self, name, change):
        with open(self.path(name), encoding="latin-1") as f:
            text = f.read()
        with open(self.path(name), "w", encoding="latin-1") as f:
            f.write(change(text))

    def set_unpacker(self, kind, command):
        self.edit("Lumadex.ctl", lambda t: re.sub(r"(?m)^UNPACKER %s .*$" % kind,
                                                  "UNPACKER %s %s" % (kind, command), t))

    def add_kit_settings(self, lines):
        self.edit("Lanthorn.Ctl", lambda t: t + lines)

    def add_entries(self, *lines):
        with open(os.path.join(self.packed, "Files.BBS"), "ab") as f:
            for line in lines:
                f.write(line.encode("latin-1") + b"\r\n")

    def program(self, name, body):
        p = self.path("bin", name)
        with open(p, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(p, 0o755)
        return p

    def env(self, **extra):
        env = {"PATH": self.path("bin") + ":" + os.environ["PATH"]}
        env.update(extra)
        return env

    def set_setting(self, keyword, value):
        self.edit("Lumadex.ctl", lambda t: re.sub(r"(?m)^%s .*$" % keyword, "%s %s" % (keyword, value), t))

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class ArchiveView(unittest.TestCase):
    def setUp(self):
        self.terms = []
        self.bbs = Bbs()

    def tearDown(self):
        for t in self.terms:
            t.close()
        self.bbs.remove()

    # -- local mode ------------------------------------------------------
    def local(self, env=None, command=None):
        t = Terminal(command or binary("lumadex") + " /L", self.bbs.dir, env or self.bbs.env())
        self.terms.append(t)
        t.log_in()
        t.wait_for(MENU)
        t.type("4")
        t.send("Enter")
        t.wait_for(AREA_TITLE)
        t.wait_for(LEGEND)
        return t

    def open_entry(self, t, row):
        """Moves the bar to the row-th entry of the page (1 = first) and
        presses Enter."""
        t.type("t")
        for _ in range(row - 1):
            time.sleep(0.15)
            t.type("d")
        time.sleep(0.15)
        t.send("Enter")

    def quit_door(self, t):
        t.type("q")
        t.wait_for(MENU)
        t.type("q")
        t.send("Enter")
        return t.exit_code()

    def test_demo_archives_open_with_their_unpackers(self):
        # The demo's Lumadex.ctl as committed: unzip, lhasa and arj.
        t = self.local()
        cases = [
            (1, "ART.ZIP", ["COLORS.ANS", "DISC.ASC", "MOUNTAIN.ASC", "PLASMA01.ANS"], "THE SIXTEEN COLOURS"),
            (2, "PLASMA.LZH", ["PLASMA02.ANS", "PLASMA03.ANS", "PLASMA04.ANS", "PLASMA05.ANS"], None),
            (3, "MOTION.ARJ", ["BOUNCE.ANS", "SPINNER.ANS", "TUNE.ANS"], None),
        ]
        for row, name, files, picture_text in cases:
            with self.subTest(archive=name):
                self.open_entry(t, row)
                s = t.wait_for("Contents of " + name)
                t.wait_for(files[-1])
                s = t.screen()
                for f in files:
                    self.assertIn(" " + f, s)
                self.assertIn("This file automatically generated by Lumadex", s)
                # the first picture of the contents (below lumalist's three
                # header lines) shows from the work folder
                self.open_entry(t, 4)
                s = t.wait_for(END_PROMPT)
                if picture_text:
                    self.assertIn(picture_text, s)
                t.send("Enter")
                t.wait_for("Contents of " + name)
                t.wait_for(LEGEND)
                t.type("q")
                s = t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
                self.assertNotIn("Contents of", t.screen())
                # the unpacked files stay in the node's work folder until
                # the next archive
                self.assertEqual(os.listdir(self.bbs.path("WORK")), ["NODE0"])
                work = sorted(n.upper() for n in os.listdir(self.bbs.path("WORK", "NODE0")))
                self.assertEqual(work, sorted(files + ["FILES.BBS"]))
        self.assertEqual(self.quit_door(t), 0)
        # the door's end takes the caller's files away
        self.assertEqual(os.listdir(self.bbs.path("WORK")), [])
        # the batch file is gone; nothing but WORK changed in the BBS folder
        self.assertFalse(os.path.exists(self.bbs.path("$$LUMA$$.BAT")))
        self.assertEqual(sorted(os.listdir(self.bbs.dir)), sorted(self.bbs.before))

    def test_names_with_shell_characters_run_only_the_unpacker(self):
        # Each name would start a second program or a redirection if a shell
        # ever saw it: MARK.ZIP on PATH leaves a marker, ">" would create
        # MARK.ZIP in the BBS folder.
        log = self.bbs.path("unpacker.log")
        marker = self.bbs.path("marker")
        self.bbs.program("MARK.ZIP", "touch %s\n" % marker)
        self.bbs.program("LOGZIP", 'printf "%%s\\n" "$#" "$@" >> %s\nexec unzip -qqo "$1" -d "$2"\n' % log)
        self.bbs.set_unpacker("ZIP", "LOGZIP %1 %2")
        names = ["A&MARK.ZIP", "X|MARK.ZIP", "B>MARK.ZIP"]
        for n in names:
            shutil.copy(os.path.join(self.bbs.packed, "ART.ZIP"), os.path.join(self.bbs.packed, n))
        self.bbs.add_entries(*("%-12s shell characters in the name" % n for n in names))
        t = self.local()
        for i, n in enumerate(names):
            with self.subTest(name=n):
                self.open_entry(t, 5 + i)
                t.wait_for("Contents of " + n)
                t.wait_for("PLASMA01.ANS")
                t.type("q")
                t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
        self.assertEqual(self.quit_door(t), 0)
        with open(log) as f:
            runs = f.read().split("\n")
        # three runs, each with exactly the archive's host path and WORK
        expect = []
        for n in names:
            expect += ["2", os.path.join("ART", "PACKED", n), os.path.join("WORK", "NODE0")]
        self.assertEqual(runs[:-1], expect)
        self.assertFalse(os.path.exists(marker), "a shell ran the rest of a name")
        self.assertFalse(os.path.exists(self.bbs.path("MARK.ZIP")), "a shell redirected output")

    def test_a_link_planted_at_the_batch_file_name_is_not_written_through(self):
        # A door folder that others can write to: the node's batch file name
        # holds a link to one of the sysop's files, or to a file not there.
        kept = self.bbs.path("SYSOP.CFG")
        with open(kept, "w") as f:
            f.write("KEEP ME\n")
        made = self.bbs.path("MADE.BAT")
        batch = self.bbs.path("$$LUMA$$.BAT")
        t = self.local()
        for target in (kept, made):
            with self.subTest(target=os.path.basename(target)):
                os.symlink(target, batch)
                self.open_entry(t, 1)
                s = t.wait_for("I cannot perform the extract ... sorry.  (2)", 30)
                self.assertNotIn("Contents of", s)
                t.send("Enter")
                t.wait_for(LEGEND)
                self.assertTrue(os.path.islink(batch), "the planted link was replaced or removed")
                os.unlink(batch)
        self.assertEqual(self.read_text(kept), "KEEP ME\n")
        self.assertFalse(os.path.exists(made))
        # with the name free again the archive opens
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_nested_archive_is_refused(self):
        nest = os.path.join(self.bbs.packed, "NEST.ZIP")
        stage = tempfile.mkdtemp(dir=self.bbs.dir)
        shutil.copy(os.path.join(self.bbs.packed, "MOTION.ARJ"), stage)
        shutil.copy(self.bbs.path("ART", "ASCII", "DISC.ASC"), stage)
        os.system("cd %s && zip -q %s MOTION.ARJ DISC.ASC" % (stage, nest))
        shutil.rmtree(stage)
        self.bbs.add_entries("NEST.ZIP     an archive inside an archive")
        t = self.local()
        self.open_entry(t, 5)
        t.wait_for("Contents of NEST.ZIP")
        s = t.wait_for("MOTION.ARJ")
        self.assertIn(" DISC.ASC", s)
        before = sorted(os.listdir(self.bbs.path("WORK")))
        # MOTION.ARJ is the fifth line: three header lines, then DISC.ASC
        self.open_entry(t, 5)
        t.wait_for_all(["Nested archives are not supported .. sorry.", PRESS])
        t.send("Enter")
        s = t.wait_for(LEGEND)
        self.assertIn("Contents of NEST.ZIP", s)
        self.assertEqual(sorted(os.listdir(self.bbs.path("WORK"))), before)
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_missing_command_interpreter_turns_swapping_off(self):
        self.bbs.add_kit_settings("SWAPFILENAME %s\n" % SWAP)
        t = self.local(self.bbs.env(COMSPEC="/nonexistent"))
        self.assertTrue(os.path.exists(self.bbs.path(SWAP)), "swapping never started")
        # The (3/2) message covers the local line at once, so it is read
        # from what the door sent to its terminal.
        drawn = self.record_pane(t)
        self.open_entry(t, 1)
        s = t.wait_for("I cannot perform the extract ... sorry.  (3/2)")
        self.assertEqual(self.read_text(drawn).count("Could not swap .. disabled"), 1)
        # the launcher let go of its swap file when swapping went off
        self.assertFalse(os.path.exists(self.bbs.path(SWAP)))
        t.send("Enter")
        t.wait_for(LEGEND)
        # the next view runs without the launcher: only the plain run's error
        t.send("Enter")
        t.wait_for(PRESS)
        s = t.wait_for("I cannot perform the extract ... sorry.  (3/2)")
        self.assertEqual(self.read_text(drawn).count("Could not swap .. disabled"), 1)
        t.send("Enter")
        t.wait_for(LEGEND)
        self.assertEqual(self.quit_door(t), 0)

    def record_pane(self, t):
        """Everything the pane's program writes from now on, into a file."""
        path = self.bbs.path("pane.out")
        subprocess.run(t.tmux("pipe-pane", "-t", "t", "-o",
                               "cat >> %s" % shlex.quote(path)), check=True)
        return path

    def read_text(self, path):
        with open(path, "rb") as f:
            return f.read().decode("latin-1")

    def test_child_that_truncates_the_swap_file_stops_the_door(self):
        self.bbs.add_kit_settings("SWAPFILENAME %s\n" % SWAP)
        self.bbs.program("CUTSWAP", "truncate -s 0 %s\n" % self.bbs.path(SWAP))
        self.bbs.set_unpacker("ZIP", "CUTSWAP")
        t = self.local()
        self.open_entry(t, 1)
        self.assertEqual(t.exit_code(), 254)
        s = t.screen()
        # the report wraps at column 80 wherever it started: compare without blanks
        self.assertIn("memoryimagelost:theswapfilecouldnotbereadbackinfull", "".join(s.split()))
        # No exit handler ran: the swap file was never released, and neither
        # the closing string nor the kit's end came.
        self.assertTrue(os.path.exists(self.bbs.path(SWAP)))
        self.assertNotIn("Thanks for looking around", s)


    # -- what an upload or a slip of the sysop can do --------------------
    def leave_message(self, t, text):
        """Waits for the list reader's message, takes it away with a key and
        waits for the area again."""
        s = t.wait_for(text)
        t.send("Enter")
        t.wait_for(AREA_TITLE)
        t.wait_for(LEGEND)
        return s

    def test_links_in_an_upload_show_nothing_of_the_machine(self):
        created = self.bbs.path("created-through-a-link")
        picture = ("PIC.ANS", "\x1b[1;33mA PICTURE FROM THE ARCHIVE\x1b[0m\r\n", False)
        uploads = [
            ("LINKS.ZIP", [("Files.BBS", "/etc/shadow", True), ("DIR.BBS", "/etc/passwd", True), picture]),
            ("TITLE.ZIP", [("Files.BBS", "PIC.ANS  the picture\r\n", False), ("DIR.BBS", "/etc/passwd", True),
                           ("SHADOW.ANS", "/etc/shadow", True), picture]),
            ("DANGLE.ZIP", [("Files.BBS", created, True), ("DIR.BBS", created + ".title", True), picture]),
            ("HIDE.ZIP", [("sub/deeper/X.ANS", "x", False), (".hidden", "x", False), picture]),
        ]
        for name, members in uploads:
            make_zip(os.path.join(self.bbs.packed, name), members)
        self.bbs.add_entries(*("%-12s an upload" % name for name, _ in uploads))
        t = self.local()
        drawn = self.record_pane(t)
        # LINKS.ZIP: its listing is a link out of the work folder: no listing,
        # and the caller reads a plain word, not the door's own paths
        self.open_entry(t, 5)
        s = self.leave_message(t, CANNOT_UNPACK)
        self.assertNotIn("has no", s)
        # TITLE.ZIP: its own listing is read, its title link is not
        self.open_entry(t, 6)
        s = t.wait_for("Contents of TITLE.ZIP")
        # the page's legend comes before its entries
        t.wait_for_all([LEGEND, "PIC.ANS  the picture"])
        t.type("q")
        t.wait_for(AREA_TITLE)
        t.wait_for(LEGEND)
        # DANGLE.ZIP: lumalist writes nothing through the dangling link
        self.open_entry(t, 7)
        s = self.leave_message(t, CANNOT_UNPACK)
        self.assertNotIn("has no", s)
        # the next archive finds the work folder emptied of every link, and
        # of the folder and the hidden file HIDE.ZIP left
        self.open_entry(t, 8)
        t.wait_for("Contents of HIDE.ZIP")
        t.wait_for(LEGEND)
        node = self.bbs.path("WORK", "NODE0")
        self.assertEqual(sorted(os.listdir(node)), [".hidden", "Files.BBS", "PIC.ANS", "sub"])
        t.type("q")
        t.wait_for(AREA_TITLE)
        t.wait_for(LEGEND)
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        self.assertEqual(sorted(n.upper() for n in os.listdir(node)),
                         ["COLORS.ANS", "DISC.ASC", "FILES.BBS", "MOUNTAIN.ASC", "PLASMA01.ANS"])
        t.type("q")
        t.wait_for(AREA_TITLE)
        t.wait_for(LEGEND)
        self.assertEqual(self.quit_door(t), 0)
        self.assertFalse(os.path.exists(created), "a listing was written through a link")
        self.assertFalse(os.path.exists(created + ".title"))
        seen = self.read_text(drawn)
        for secret in ("root:", "daemon:", "/bin/sh", "/usr/sbin/nologin"):
            self.assertNotIn(secret, seen, "the caller was shown a file of the machine")

    def test_long_names_open_whole(self):
        # Names of other systems are longer than DOS's twelve characters: the
        # whole name up to the first blank is the file that opens.
        shutil.copy(self.bbs.path("ART", "COLOR", "COLORS.ANS"), os.path.join(self.bbs.packed, "AmigaColours_42.ans"))
        self.bbs.add_entries("AmigaColours_42.ans  a picture with a long name")
        t = self.local()
        self.open_entry(t, 5)
        s = t.wait_for(END_PROMPT)
        self.assertIn("THE SIXTEEN COLOURS", s)
        t.send("Enter")
        t.wait_for(LEGEND)
        self.assertEqual(self.quit_door(t), 0)

    def test_fifo_or_device_as_listing_or_title_does_not_hold_the_node(self):
        # The sysop's slip: area 3's listing is a FIFO, area 1's title a link
        # to /dev/zero. Each area answers at once; the door is not held.
        listing = self.bbs.path("ART", "ASCII", "Files.BBS")
        os.remove(listing)
        os.mkfifo(listing)
        title = self.bbs.path("ART", "COLOR", "DIR.BBS")
        os.remove(title)
        os.symlink("/dev/zero", title)
        t = Terminal(binary("lumadex") + " /L", self.bbs.dir, self.bbs.env())
        self.terms.append(t)
        t.log_in()
        t.wait_for(MENU)
        t.type("3")
        t.send("Enter")
        s = t.wait_for("has no", 15)
        self.assertIn("ART\\ASCII has no ART\\ASCII\\Files.BBS", s)
        t.send("Enter")
        t.wait_for(MENU)
        t.type("1")
        t.send("Enter")
        s = t.wait_for_all([LEGEND, "COLORS.ANS"], 15)
        self.assertIn("Colour pictures: bars, a valley and plasma studies", s)
        t.type("q")
        t.wait_for(MENU)
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0)

    def test_work_folder_with_a_blank_erases_nothing_else(self):
        # ARCHIVEDIR "WORK AREA" beside the sysop's own WORK: the unpack must
        # stay in "WORK AREA" and never take "WORK" for the work folder.
        keep = self.bbs.path("WORK", "KEEP.ANS")
        with open(keep, "w") as f:
            f.write("the sysop's own file\r\n")
        self.bbs.set_setting("ARCHIVEDIR", "WORK AREA")
        t = self.local()
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        s = t.wait_for("PLASMA01.ANS")
        self.assertIn(" COLORS.ANS", s)
        self.open_entry(t, 4)
        s = t.wait_for(END_PROMPT)
        self.assertIn("THE SIXTEEN COLOURS", s)
        t.send("Enter")
        t.wait_for(LEGEND)
        self.assertTrue(os.path.exists(keep), "an unpack erased the folder WORK")
        unpacked = sorted(n.upper() for n in os.listdir(self.bbs.path("WORK AREA", "NODE0")))
        self.assertIn("COLORS.ANS", unpacked)
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)
        self.assertTrue(os.path.exists(keep))

    def test_archives_in_a_row_with_a_linux_work_folder(self):
        # ARCHIVEDIR as a Linux path: each archive shows its own files; a
        # missing and a broken archive show none, never the last one's.
        work = self.bbs.path("WORK")
        self.bbs.set_setting("ARCHIVEDIR", work)
        with open(os.path.join(self.bbs.packed, "BROKEN.ZIP"), "wb") as f:
            f.write(b"PK\x03\x04 this is no archive at all")
        self.bbs.add_entries("GONE.ZIP     listed, but not there", "BROKEN.ZIP   not an archive")
        art = ["COLORS.ANS", "DISC.ASC", "MOUNTAIN.ASC", "PLASMA01.ANS"]
        plasma = ["PLASMA02.ANS", "PLASMA03.ANS", "PLASMA04.ANS", "PLASMA05.ANS"]
        t = self.local()
        for row, name, mine, other in [(1, "ART.ZIP", art, plasma), (2, "PLASMA.LZH", plasma, art)]:
            with self.subTest(archive=name):
                self.open_entry(t, row)
                t.wait_for("Contents of " + name)
                s = t.wait_for(mine[-1])
                for f in mine:
                    self.assertIn(" " + f, s)
                for f in other:
                    self.assertNotIn(f, s)
                t.type("q")
                t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
        for row in (5, 6):
            with self.subTest(row=row):
                self.open_entry(t, row)
                s = self.leave_message(t, CANNOT_UNPACK)
                self.assertNotIn("PLASMA02.ANS", s)
                self.assertNotIn("Contents of", s)
                self.assertNotIn("has no", s)
        self.assertEqual(self.quit_door(t), 0)

    def test_failing_unpacker_after_a_good_archive(self):
        # Each failing unpacker first leaves a whole unpacked archive (the
        # ART.ZIP just viewed) and its listing in the work folder, then exits
        # with 3 or is killed by a signal. Its own end decides: the caller
        # reads that this archive cannot be unpacked, sees nothing of what
        # lies there, and the log says how the unpacker ended.
        leave_art = 'unzip -qqo %s -d "$2"\n%s "$2" > /dev/null\n' % (
            os.path.join(self.bbs.packed, "ART.ZIP"), binary("lumalist"))
        for swapping in (False, True):
            with self.subTest(swapping=swapping):
                if swapping:
                    self.tearDown()
                    self.setUp()
                    self.bbs.add_kit_settings("SWAPFILENAME %s\n" % SWAP)
                log = self.bbs.path("door.log")
                self.bbs.edit("Lumadex.ctl", lambda t: t + "LOGFILE %s\n" % log)
                self.bbs.program("FAILLZH", leave_art + "exit 3\n")
                self.bbs.program("CRASHARJ", leave_art + "kill -SEGV $$\n")
                self.bbs.set_unpacker("LZH", "FAILLZH %1 %2")
                self.bbs.set_unpacker("ARJ", "CRASHARJ %1 %2 > NUL")
                t = self.local()
                self.open_entry(t, 1)
                t.wait_for("Contents of ART.ZIP")
                t.wait_for("PLASMA01.ANS")
                t.type("q")
                t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
                for row in (2, 3):
                    self.open_entry(t, row)
                    s = self.leave_message(t, CANNOT_UNPACK)
                    for shown in ("Contents of", "COLORS.ANS", "PLASMA01.ANS", "has no", "Files.BBS"):
                        self.assertNotIn(shown, s)
                    self.assertEqual(os.listdir(self.bbs.path("WORK", "NODE0")), [])
                # the session goes on: the good archive still opens
                self.open_entry(t, 1)
                t.wait_for("Contents of ART.ZIP")
                t.wait_for("PLASMA01.ANS")
                t.type("q")
                t.wait_for(AREA_TITLE)
                self.assertEqual(self.quit_door(t), 0)
                with open(log) as f:
                    archives = [line.split(" archive ", 1)[1].strip() for line in f if " archive " in line]
                packed = self.bbs.packed + "/"
                self.assertEqual(archives, [
                    packed + "ART.ZIP: unpacked",
                    packed + "PLASMA.LZH: failed, exit code 3",
                    packed + "MOTION.ARJ: failed, killed by signal 11 (SIGSEGV)",
                    packed + "ART.ZIP: unpacked",
                ])

    def test_unpacking_notice_stays_while_a_slow_unpacker_runs(self):
        # it says what it does a moment after it starts, long after the
        # notice was drawn and well before the first whole second
        self.bbs.program("SLOWZIP", 'sleep 0.3\necho "unpacking slowly"\nsleep 4\nexec unzip -qqo "$1" -d "$2"\n')
        self.bbs.set_unpacker("ZIP", "SLOWZIP %1 %2")
        t = self.local()
        self.open_entry(t, 1)
        t.wait_for(NOTICE)
        # for the next two and a half seconds the sysop's terminal keeps the
        # door's screen (what the batch file prints, as on the PC, goes on
        # it too and may scroll the area's title away): the notice and the
        # wait line stay on their rows, and the seconds so far grow beside
        # the wait line
        end = time.time() + 2.5
        seconds = set()
        while time.time() < end:
            s = t.screen()
            if "Contents of ART.ZIP" in s:
                break
            rows = s.split("\n")
            self.assertEqual(rows[22].rstrip(), NOTICE)
            self.assertTrue(rows[23].startswith(WAIT), rows[23])
            self.assertIn("(Enter opens an archive; Q comes back here)", s)
            seconds.update(re.findall(re.escape(WAIT) + r" \((\d+) s\)", s))
            time.sleep(0.2)
        self.assertGreater(time.time(), end - 0.5, "the unpacker was not slow")
        self.assertTrue({"1", "2"} <= seconds, seconds)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_unpacking_bounds(self):
        bomb = os.path.join(self.bbs.packed, "BOMB.ZIP")
        with zipfile.ZipFile(bomb, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("ZEROS.ANS", b"\0" * (24 << 20))
        self.assertLess(os.path.getsize(bomb), 1 << 20)
        self.bbs.add_entries("BOMB.ZIP     24 MB of zeros")
        self.bbs.edit("Lumadex.ctl", lambda t: t.replace("ARCHIVEMAXSIZE 64", "ARCHIVEMAXSIZE 2")
                      .replace("ARCHIVEMAXTIME 60", "ARCHIVEMAXTIME 3"))
        stuck = self.bbs.path("stuck")
        self.bbs.program("STUCKLZH", "echo $$ > %s\nexec sleep 120\n" % stuck)
        self.bbs.set_unpacker("LZH", "STUCKLZH %1 %2")
        t = self.local()
        self.open_entry(t, 5)
        t.wait_for_all(["The archive is too big to unpack .. sorry.", PRESS], 30)
        node = self.bbs.path("WORK", "NODE0")
        self.assertEqual(os.listdir(node), [], "the unpacked bytes stayed in the work folder")
        t.send("Enter")
        t.wait_for(LEGEND)
        start = time.time()
        self.open_entry(t, 2)
        t.wait_for("Unpacking the archive takes too long .. sorry.", 30)
        self.assertGreater(time.time() - start, 2.5)
        self.assertEqual(os.listdir(node), [])
        with open(stuck) as f:
            self.assertFalse(alive(int(f.read())), "the stuck unpacker was left running")
        t.send("Enter")
        t.wait_for(LEGEND)
        # the bounds end one archive, not the session: the next opens
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_deep_or_crowded_uploads_meet_the_bounds(self):
        # Under ARCHIVEMAXSIZE 2 and ARCHIVEMAXFILES as it comes (2000):
        # bytes far below the top folder count as much as bytes in it, and
        # many small files or empty folders are an archive too big as well.
        # Each leaves nothing behind, and the next archive opens.
        def deep(depth):
            return [("d/" * depth + "Z%d.ANS" % i, b"\0" * 1500000, False) for i in range(10)]
        uploads = [
            ("DEEP70.ZIP", deep(70), "ARCHIVEMAXSIZE"),
            ("DEEP200.ZIP", deep(200), "ARCHIVEMAXSIZE"),
            ("DEEP1500.ZIP", deep(1500), "ARCHIVEMAXSIZE"),
            ("MANY.ZIP", [("F%04d.ANS" % i, b"x" * 100, False) for i in range(2500)], "ARCHIVEMAXFILES"),
            ("FOLDERS.ZIP", [("f/" * (i % 7) + "E%04d/" % i, b"", False) for i in range(2500)], "ARCHIVEMAXFILES"),
        ]
        for name, members, _ in uploads:
            make_zip(os.path.join(self.bbs.packed, name), members)
        self.bbs.add_entries(*("%-12s hostile" % name for name, _, _ in uploads))
        self.bbs.set_setting("ARCHIVEMAXSIZE", "2")
        self.bbs.edit("Lumadex.ctl", lambda t: t + "LOGFILE %s\n" % self.bbs.path("door.log"))
        node = self.bbs.path("WORK", "NODE0")
        t = self.local()
        for row, (name, _, bound) in enumerate(uploads, start=5):
            with self.subTest(archive=name):
                self.open_entry(t, row)
                s = t.wait_for("The archive is too big to unpack .. sorry.", 60)
                self.assertNotIn("Contents of", s)
                self.assertEqual(os.listdir(node), [], "what the archive unpacked stayed")
                with open(self.bbs.path("door.log"), encoding="latin-1") as f:
                    self.assertIn("%s: unpacker ended, %s reached" % (name, bound), f.read())
                t.send("Enter")
                wait_gone(t, PRESS)
                t.wait_for(LEGEND)
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_deep_folders_within_the_bounds_go_before_the_next_archive_and_at_the_end(self):
        # A small archive whose folders go deeper than any fixed walk: it
        # opens, the next archive finds the work folder empty (no "(4)"),
        # and the door's end leaves no folder of it behind.
        picture = ("PIC.ANS", "\x1b[1;33mA PICTURE FROM THE ARCHIVE\x1b[0m\r\n", False)
        for depth in (70, 200, 1500):
            with self.subTest(depth=depth):
                if depth != 70:
                    self.tearDown()
                    self.setUp()
                make_zip(os.path.join(self.bbs.packed, "DEEP.ZIP"),
                         [("d/" * depth + "HIDDEN.ANS", "x" * 1000, False),
                          ("d/" * depth + "e/", "", False), picture])
                self.bbs.add_entries("DEEP.ZIP     folders deep down")
                node = self.bbs.path("WORK", "NODE0")
                t = self.local()
                self.open_entry(t, 5)
                t.wait_for("Contents of DEEP.ZIP")
                t.wait_for(LEGEND)
                self.assertIn("d", os.listdir(node))
                t.type("q")
                t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
                self.open_entry(t, 1)
                s = t.wait_for("Contents of ART.ZIP")
                t.wait_for("PLASMA01.ANS")
                self.assertNotIn("d", os.listdir(node))
                t.type("q")
                t.wait_for(AREA_TITLE)
                t.wait_for(LEGEND)
                self.open_entry(t, 5)
                t.wait_for("Contents of DEEP.ZIP")
                t.wait_for(LEGEND)
                t.type("q")
                t.wait_for(AREA_TITLE)
                self.assertEqual(self.quit_door(t), 0)
                self.assertFalse(os.path.exists(node) and os.listdir(node), "the door's end left files")

    def test_unpacker_that_floods_deep_folders_is_ended_at_the_bound(self):
        # An unpacker that never ends, writing small files 100 folders down:
        # the bound on files or on bytes ends it, long before ARCHIVEMAXTIME.
        floods = [("files", "ARCHIVEMAXFILES", ": > f$n"),
                  ("bytes", "ARCHIVEMAXSIZE", "head -c 100000 /dev/zero > f$n")]
        for kind, bound, write in floods:
            with self.subTest(kind=kind):
                if kind != "files":
                    self.tearDown()
                    self.setUp()
                pid_file = self.bbs.path("flood.pid")
                self.bbs.program("FLOODZIP", 'echo $$ > %s\ncd "$2" || exit 9\n'
                                 'p=$(printf "d/%%.0s" $(seq 100))\nmkdir -p "$p" && cd "$p" || exit 9\n'
                                 'n=0\nwhile :; do %s; n=$((n+1)); done\n' % (pid_file, write))
                self.bbs.set_unpacker("ZIP", "FLOODZIP %1 %2")
                self.bbs.set_setting("ARCHIVEMAXSIZE", "2")
                self.bbs.set_setting("ARCHIVEMAXTIME", "40")
                self.bbs.edit("Lumadex.ctl", lambda t: t + "ARCHIVEMAXFILES 500\n")
                t = self.local()
                start = time.time()
                self.open_entry(t, 1)
                s = t.wait_for(".. sorry.", 60)
                self.assertIn("The archive is too big to unpack .. sorry.", s, "only the time bound ended it")
                self.assertLess(time.time() - start, 30)
                with open(pid_file) as f:
                    self.assertFalse(alive(int(f.read())), "the unpacker was left running")
                self.assertEqual(os.listdir(self.bbs.path("WORK", "NODE0")), [])
                t.send("Enter")
                t.wait_for(LEGEND)
                self.assertEqual(self.quit_door(t), 0)

    def bombs(self, name, count, size):
        """NAME.KIND of every real packer, each holding count files of size
        zero bytes, in the archive area."""
        stage = self.bbs.path("stage")
        names = stage_zeros(stage, count, size)
        for kind in PACKERS:
            pack(kind, os.path.join(self.bbs.packed, "%s.%s" % (name, kind)), stage, names)
        shutil.rmtree(stage)

    def bound_of_2_mb(self):
        self.bbs.set_setting("ARCHIVEMAXSIZE", "2")
        self.bbs.edit("Lumadex.ctl", lambda t: t + SEVEN_ZIP + "LOGFILE %s\n" % self.bbs.path("door.log"))

    def too_big(self, t, node, archive):
        """The archive just opened is too big: said, logged, nothing of it
        left in the work folder, and Enter goes back to the list."""
        s = t.wait_for(".. sorry.", 60)
        self.assertIn("The archive is too big to unpack .. sorry.", s)
        self.assertEqual(os.listdir(node), [], "what the archive unpacked stayed")
        with open(self.bbs.path("door.log"), encoding="latin-1") as f:
            self.assertIn("%s: unpacker ended, ARCHIVEMAXSIZE reached" % archive, f.read())
        t.send("Enter")
        wait_gone(t, PRESS)
        t.wait_for(LEGEND)

    def test_bombs_of_many_files_end_close_to_the_bound(self):
        # Each real unpacker on 300 files of 1 MB of zeros under
        # ARCHIVEMAXSIZE 2: every file stays under the bound, so only the
        # watch of the work folder ends it, and what lands there before it
        # does stays close to the bound (a look five times a second let
        # 20 to 50 MB land). Between the bombs an archive just under the
        # bound opens and shows its picture each time.
        self.bombs("BOMB", 300, 1 << 20)
        # 1.98 MB: ten pictures the listing names, and fillers too large for
        # it to name
        pictures = [("PIC%d.ANS" % i, "\x1b[1;3%dmPICTURE %d JUST UNDER THE BOUND\x1b[0m\r\n" % (1 + i % 7, i), False)
                    for i in range(10)]
        fillers = [("FILL%02d.ANS" % i, os.urandom(110000), False) for i in range(18)]
        make_zip(os.path.join(self.bbs.packed, "NEAR.ZIP"), fillers + pictures)
        self.bbs.add_entries("NEAR.ZIP     1.98 MB", *("BOMB.%-7s 300 MB of zeros" % kind for kind in PACKERS))
        self.bound_of_2_mb()
        node = self.bbs.path("WORK", "NODE0")
        t = self.local()

        def near_opens():
            self.open_entry(t, 5)
            t.wait_for("Contents of NEAR.ZIP")
            s = t.wait_for("PIC9.ANS")
            for name, _, _ in pictures:
                self.assertIn(" " + name, s)
            self.assertNotIn("FILL", s)
            # below the listing's three header lines
            self.open_entry(t, 3 + len(pictures))
            t.wait_for("PICTURE 9 JUST UNDER THE BOUND")
            t.wait_for(END_PROMPT)
            t.send("Enter")
            t.wait_for(LEGEND)
            t.type("q")
            t.wait_for(AREA_TITLE)
            t.wait_for(LEGEND)

        near_opens()
        for row, kind in enumerate(PACKERS, start=6):
            with self.subTest(kind=kind):
                os.makedirs(node, exist_ok=True)
                peak = FolderPeak(node)
                peak.start()
                self.open_entry(t, row)
                self.too_big(t, node, "BOMB." + kind)
                most = peak.stop()
                self.assertLess(most, 8 << 20, "%.1f MB landed in the work folder" % (most / (1 << 20)))
                near_opens()
        self.assertEqual(self.quit_door(t), 0)

    def test_file_size_bound_ends_an_unpacker_whatever_the_door_inherited(self):
        # A BBS may start the door with SIGXFSZ ignored. An unpacker that
        # met the bound on one file would then get a write error instead:
        # arj removes the file it was writing and ends with an error of its
        # own, which is no sign of the bound. The command interpreter gives
        # every unpacker default signals, so each ends at the bound as it
        # does by default. Every kind, one file of 64 MB of zeros.
        self.bombs("ONE", 1, 64 << 20)
        self.bbs.add_entries(*("ONE.%-8s 64 MB of zeros" % kind for kind in PACKERS))
        self.bound_of_2_mb()
        node = self.bbs.path("WORK", "NODE0")
        door = "sh -c %s" % shlex.quote("trap '' XFSZ; exec %s /L" % binary("lumadex"))
        t = self.local(command=door)
        for row, kind in enumerate(PACKERS, start=5):
            with self.subTest(kind=kind):
                self.open_entry(t, row)
                self.too_big(t, node, "ONE." + kind)
        self.open_entry(t, 1)
        t.wait_for("Contents of ART.ZIP")
        t.wait_for("PLASMA01.ANS")
        t.type("q")
        t.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(t), 0)

    def test_caller_who_hangs_up_while_unpacking_ends_the_unpacker(self):
        for swapping in (False, True):
            with self.subTest(swapping=swapping):
                if swapping:
                    self.tearDown()
                    self.setUp()
                pids = self.bbs.path("pids")
                self.bbs.program("HANGZIP", 'echo $$ >> %(p)s\n(trap "" TERM; exec sleep 300) &\n'
                                 'echo $! >> %(p)s\nsleep 300\n' % {"p": pids})
                self.bbs.set_unpacker("ZIP", "HANGZIP %1 %2")
                door, tel = self.caller("SWAPFILENAME %s\n" % SWAP if swapping else "")
                tel.type("4")
                tel.send("Enter")
                tel.wait_for(LEGEND)
                self.open_entry(tel, 1)
                tel.wait_for(NOTICE)
                end = time.time() + 10
                while time.time() < end and not (os.path.exists(pids) and len(open(pids).read().split()) == 2):
                    time.sleep(0.05)
                children = [int(p) for p in open(pids).read().split()]
                self.assertEqual(len(children), 2)
                os.kill(tel.program_pid(), signal.SIGKILL)
                start = time.time()
                door.exit_code(timeout=20)
                self.assertLess(time.time() - start, 15, "the door waited for the unpacker")
                for pid in children:
                    self.assertFalse(alive(pid), "an unpacker outlived the call")
                self.assertEqual(os.listdir(self.bbs.path("WORK")), [])
                self.assertFalse(os.path.exists(self.bbs.path(NODE1_SWAP)))
                self.assertFalse(os.path.exists(self.bbs.path(NODE1_BATCH)))


    def test_two_nodes_share_one_work_folder(self):
        # Two nodes of one BBS, each in its own folder with its own caller,
        # share the art areas and one ARCHIVEDIR (a Linux path). Both are
        # inside an archive at once; neither loses its unpacked pictures.
        base = self.bbs.dir
        work = self.bbs.path("WORK")

        def absolute(text):
            text = re.sub(r"(?m)^ (\d+) ART\\", lambda m: " %s %s/ART\\" % (m.group(1), base), text)
            text = re.sub(r"(?m)^(WELCOME|HELPFILENAME) (\S+)$", lambda m: "%s %s/%s" % (m.group(1), base, m.group(2)), text)
            return re.sub(r"(?m)^ARCHIVEDIR .*$", "ARCHIVEDIR " + work, text)

        with open(self.bbs.path("Lumadex.ctl"), encoding="latin-1") as f:
            ctl = absolute(f.read())
        with open(self.bbs.path("Lanthorn.Ctl"), encoding="latin-1") as f:
            kit = f.read()
        nodes = []
        for n in (1, 2):
            folder = self.bbs.path("node%d" % n)
            os.mkdir(folder)
            port = free_port()
            with open(os.path.join(folder, "Lumadex.ctl"), "w", encoding="latin-1") as f:
                f.write(ctl)
            with open(os.path.join(folder, "Lanthorn.Ctl"), "w", encoding="latin-1") as f:
                f.write(kit + "COMDEVICE listen:127.0.0.1:%d\nCHARSET UTF8\n" % port)
            with open(os.path.join(folder, "DOOR.SYS"), "w") as f:
                f.write(door_sys("Caller Number%d" % n))
            door = Terminal(binary("lumadex") + " %d" % n, folder, self.bbs.env())
            self.terms.append(door)
            door.wait_for("Waiting for a telnet caller on 127.0.0.1:%d" % port)
            tel = Terminal("telnet 127.0.0.1 %d" % port, folder, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
            self.terms.append(tel)
            nodes.append((n, door, tel))
        cases = {1: ("ART.ZIP", 1, ["COLORS.ANS", "DISC.ASC", "MOUNTAIN.ASC", "PLASMA01.ANS"], "THE SIXTEEN COLOURS"),
                 2: ("PLASMA.LZH", 2, ["PLASMA02.ANS", "PLASMA03.ANS", "PLASMA04.ANS", "PLASMA05.ANS"], None)}
        for n, door, tel in nodes:
            tel.past_welcome()
            tel.wait_for(MENU)
            tel.type("4")
            tel.send("Enter")
            tel.wait_for(LEGEND)
        # both callers open their archive, one right after the other
        for n, door, tel in nodes:
            self.open_entry(tel, cases[n][1])
        for n, door, tel in nodes:
            name, _, files, _ = cases[n]
            tel.wait_for("Contents of " + name, 20)
            s = tel.wait_for(files[-1])
            for f in files:
                self.assertIn(" " + f, s)
        # each node's unpacked files are its own, side by side
        self.assertEqual(sorted(os.listdir(work)), ["NODE1", "NODE2"])
        for n, _, _ in nodes:
            held = sorted(f.upper() for f in os.listdir(os.path.join(work, "NODE%d" % n)))
            self.assertEqual(held, sorted(cases[n][2] + ["FILES.BBS"]))
        # node 2 opens another archive while node 1 is still inside its own:
        # node 1's pictures stay and still show
        tel2 = nodes[1][2]
        tel2.type("q")
        tel2.wait_for(AREA_TITLE)
        tel2.wait_for(LEGEND)
        self.open_entry(tel2, 3)
        tel2.wait_for("Contents of MOTION.ARJ", 20)
        tel2.wait_for("TUNE.ANS")
        for n, door, tel in nodes:
            self.open_entry(tel, 4)
            s = tel.wait_for(END_PROMPT, 20)
            if n == 1:
                self.assertIn(cases[1][3], s)
            tel.send("Enter")
            tel.wait_for(LEGEND)
        for n, door, tel in nodes:
            tel.type("q")
            tel.wait_for(AREA_TITLE)
            tel.wait_for(LEGEND)
            tel.type("q")
            tel.wait_for(MENU)
            tel.type("q")
            tel.send("Enter")
        for n, door, tel in nodes:
            self.assertEqual(door.exit_code(), 0, "node %d" % n)
        self.assertEqual(os.listdir(work), [], "a node left its files behind")

    def test_second_door_of_one_node_is_refused_the_work_folder(self):
        # Two local doors of one node number in two folders with one
        # ARCHIVEDIR: the second is told, the first's files stay.
        work = self.bbs.path("WORK")
        self.bbs.set_setting("ARCHIVEDIR", work)
        first = self.local()
        self.open_entry(first, 1)
        first.wait_for("Contents of ART.ZIP")
        first.wait_for("PLASMA01.ANS")
        other = Bbs()
        try:
            other.set_setting("ARCHIVEDIR", work)
            second = Terminal(binary("lumadex") + " /L", other.dir, other.env())
            self.terms.append(second)
            second.log_in("Grace Hopper")
            second.wait_for(MENU)
            second.type("4")
            second.send("Enter")
            second.wait_for(LEGEND)
            self.open_entry(second, 2)
            second.wait_for_all(["The work folder is in use by another door .. sorry.", PRESS])
            second.send("Enter")
            second.wait_for(LEGEND)
            self.assertEqual(self.quit_door(second), 0)
        finally:
            other.remove()
        held = sorted(f.upper() for f in os.listdir(os.path.join(work, "NODE0")))
        self.assertIn("COLORS.ANS", held)
        first.type("q")
        first.wait_for(AREA_TITLE)
        self.assertEqual(self.quit_door(first), 0)

    # -- a caller over telnet, with swapping on ---------------------------
    def caller(self, settings):
        port = free_port()
        self.bbs.add_kit_settings("COMDEVICE listen:127.0.0.1:%d\nCHARSET UTF8\n" % port + settings)
        with open(self.bbs.path("DOOR.SYS"), "w") as f:
            f.write(door_sys("Ada Lovelace"))
        door = Terminal(binary("lumadex") + " 1", self.bbs.dir, self.bbs.env())
        self.terms.append(door)
        door.wait_for("Waiting for a telnet caller on 127.0.0.1:%d" % port)
        tel = Terminal("telnet 127.0.0.1 %d" % port, self.bbs.dir,
                       env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.terms.append(tel)
        tel.past_welcome()
        tel.wait_for(MENU)
        return door, tel

    def test_long_unpack_counts_its_seconds_on_both_screens(self):
        self.bbs.program("SLOWZIP", 'sleep 4\nexec unzip -qqo "$1" -d "$2"\n')
        self.bbs.set_unpacker("ZIP", "SLOWZIP %1 %2")
        door, tel = self.caller("SWAPFILENAME %s\n" % SWAP)
        tel.type("4")
        tel.send("Enter")
        tel.wait_for(LEGEND)
        self.open_entry(tel, 1)
        for t in (tel, door):
            t.wait_for(WAIT + " (2 s)")
        s = tel.wait_for(WAIT + " (3 s)")
        self.assertIn(NOTICE, s)
        self.assertEqual(s.count(" s)"), 1, "the seconds were written more than once")
        tel.wait_for("Contents of ART.ZIP")
        tel.wait_for("PLASMA01.ANS")
        tel.type("q")
        tel.wait_for(AREA_TITLE)
        tel.type("q")
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)

    def test_caller_unpacks_with_swapping_on(self):
        # The unpacker first keeps a copy of the swap file as the child sees
        # it, then unpacks; the pause lets the notice be seen.
        seen = self.bbs.path("seen")
        os.mkdir(seen)
        self.bbs.program("SWAPZIP",
                         'n=$(ls %(seen)s | grep -c size)\n'
                         'stat -c %%s %(swap)s > %(seen)s/size$n && cp %(swap)s %(seen)s/image$n\n'
                         'sleep 1\n'
                         'exec unzip -qqo "$1" -d "$2"\n' % {"seen": seen, "swap": self.bbs.path(NODE1_SWAP)})
        self.bbs.set_unpacker("ZIP", "SWAPZIP %1 %2")
        # a picture in the archive area, so that a tag can be set there
        shutil.copy(self.bbs.path("ART", "COLOR", "COLORS.ANS"), self.bbs.packed)
        self.bbs.add_entries("COLORS.ANS   a picture beside the archives")
        self.bbs.edit("Lumadex.ctl", lambda t: t + "DEBUG\n")
        door, tel = self.caller("SWAPFILENAME %s\n" % SWAP)
        self.assertTrue(os.path.exists(self.bbs.path(NODE1_SWAP)))
        tel.type("4")
        tel.send("Enter")
        tel.wait_for(LEGEND)
        # tag COLORS.ANS (the fifth entry); "*" shows the tag count
        self.open_entry_keys(tel, 5, " ")
        tel.wait_for(">COLORS.ANS")
        tel.type("*")
        tel.wait_for("TCount: 1")
        tel.send("Enter")
        tel.wait_for(LEGEND)

        for view in range(2):
            self.open_entry(tel, 1)
            s = tel.wait_for(NOTICE, 5)
            self.assertIn(WAIT, s)
            tel.wait_for("Contents of ART.ZIP")
            s = tel.wait_for("PLASMA01.ANS")
            for f in ("COLORS.ANS", "DISC.ASC", "MOUNTAIN.ASC"):
                self.assertIn(" " + f, s)
            if view == 0:
                self.open_entry(tel, 4)
                s = tel.wait_for(END_PROMPT)
                self.assertIn("THE SIXTEEN COLOURS", s)
                tel.send("Enter")
                tel.wait_for("Contents of ART.ZIP")
                tel.wait_for(LEGEND)
            tel.type("q")
            s = tel.wait_for(AREA_TITLE)
            tel.wait_for(LEGEND)
            if view == 0:
                s = tel.screen()
                self.assertNotIn(">COLORS.ANS", s)
                self.assertIn(" COLORS.ANS", s)
                tel.type("*")
                tel.wait_for("TCount: 0")
                tel.send("Enter")
                tel.wait_for(LEGEND)

        # While each unpacker ran the swap file was there and held the door's
        # image: its lists and settings, once, at the same size both times.
        sizes = [int(self.bbs.read("seen", "size%d" % i)) for i in (0, 1)]
        images = [self.bbs.read("seen", "image%d" % i) for i in (0, 1)]
        self.assertGreater(sizes[0], 0)
        self.assertEqual(sizes[0], sizes[1])
        for image in images:
            self.assertEqual(len(image), sizes[0])
            self.assertEqual(image.count(b"SWAPZIP %1 %2"), 1)
            self.assertIn(b"Colour bars, a plasma study and two ASCII pictures (ZIP)", image)
        mode = os.stat(self.bbs.path(NODE1_SWAP)).st_mode
        self.assertEqual(stat.S_IMODE(mode) & 0o077, 0, "the swap file is readable by others")

        tel.type("q")
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertEqual(door.exit_code(), 0)
        self.assertFalse(os.path.exists(self.bbs.path(NODE1_SWAP)), "the swap file outlived the door")

    def open_entry_keys(self, t, row, key):
        t.type("t")
        for _ in range(row - 1):
            time.sleep(0.15)
            t.type("d")
        time.sleep(0.15)
        t.type(key)


if __name__ == "__main__":
    unittest.main()
