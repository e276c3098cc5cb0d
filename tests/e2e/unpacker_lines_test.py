#!/usr/bin/env python3
"""The unpacker lines the guide recommends (docs/SYSOP.md, Unpackers), run
the way a sysop runs them: the door in a terminal with exactly those lines,
an area of archives that real packers make at test time from the demo's own
pictures (ZIP, LZH, ARJ, ARC crunched and squashed, 7z, tar, tar.gz; RAR has
no free packer), and each archive opened ten times in a row. Every time the
caller sees all of its pictures and the node's work folder holds them byte
for byte: an unpacker that crashes now and then (unar on ARC did, in about
half of its runs) fails here. The demo, the README and lumadex.ctl(5) give
the same lines as the guide, and none of them sends ARC or PAK elsewhere."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402

GUIDE = os.path.join(SOURCE, "docs", "SYSOP.md")
ART = os.path.join(SOURCE, "demo", "ART", "COLOR")
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
TITLE = "Archives made by real packers"
RUNS = 10


def guide_lines():
    """The UNPACKER and USEUNPACKER lines of the guide's Unpackers section."""
    with open(GUIDE, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"(?ms)^## \d+\. Unpackers$(.*?)^## ", text).group(1)
    block = re.search(r"(?ms)^```\n(.*?)^```", section).group(1)
    return [line for line in block.splitlines() if line.startswith(("UNPACKER ", "USEUNPACKER "))]


def unpackers(lines):
    """{name: command} of UNPACKER lines."""
    out = {}
    for line in lines:
        m = re.match(r"UNPACKER (\S+) (.*)$", line.strip())
        if m:
            out[m.group(1)] = m.group(2).strip()
    return out


def extension_owners(lines):
    """{extension: unpacker name} of USEUNPACKER lines; a later line wins."""
    out = {}
    for line in lines:
        m = re.match(r"USEUNPACKER (\S+) (.*)$", line.strip())
        if m:
            for ext in re.split(r"[ ,]+", m.group(2).strip()):
                out[ext.upper()] = m.group(1)
    return out


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)


# Each archive: its name, the demo pictures it holds, and how a real packer
# makes it in a folder that holds those pictures.
ARCHIVES = [
    ("ART.ZIP", ["PLASMA10.ANS", "PLASMA11.ANS", "PLASMA12.ANS"], lambda out, names: ["zip", "-q", "-X", out] + names),
    ("ART.LZH", ["PLASMA13.ANS", "PLASMA14.ANS", "PLASMA15.ANS"], lambda out, names: ["jlha", "cq", out] + names),
    ("ART.ARJ", ["PLASMA16.ANS", "PLASMA17.ANS", "PLASMA18.ANS"], lambda out, names: ["arj", "a", "-y", "-i", out] + names),
    ("CRUNCH.ARC", ["PLASMA19.ANS", "PLASMA20.ANS", "COLORS.ANS"], lambda out, names: ["arc", "a", out] + names),
    ("SQUASH.ARC", ["PLASMA21.ANS", "PLASMA22.ANS", "PLASMA01.ANS"], lambda out, names: ["arc", "aq", out] + names),
    ("ART.7Z", ["PLASMA23.ANS", "PLASMA24.ANS", "PLASMA02.ANS"], lambda out, names: ["7z", "a", "-bd", out] + names),
    ("ART.TAR", ["PLASMA03.ANS", "PLASMA04.ANS", "PLASMA05.ANS"], lambda out, names: ["tar", "-cf", out] + names),
    ("ART.TGZ", ["PLASMA06.ANS", "PLASMA07.ANS", "PLASMA08.ANS"], lambda out, names: ["tar", "-czf", out] + names),
]


class GuideLinesAreTheDocumentedOnes(unittest.TestCase):
    """Wherever a line for one of the guide's unpackers is written down, it is
    the guide's line."""

    def documented(self):
        found = []
        with open(os.path.join(SOURCE, "demo", "Lumadex.ctl"), encoding="latin-1") as f:
            found.append(("demo/Lumadex.ctl", [re.sub(r"^;\s*", "", l) for l in f.read().splitlines()]))
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            found.append(("README.md", re.findall(r"`((?:USE)?UNPACKER [^`]*)`", f.read())))
        with open(os.path.join(SOURCE, "man", "lumadex.ctl.5"), encoding="utf-8") as f:
            page = f.read().replace("\\-", "-").replace("\\e", "\\")
        found.append(("man/lumadex.ctl.5", [re.sub(r"^\.B ", "", l) for l in page.splitlines()]))
        return found

    def test_the_same_command_everywhere(self):
        guide = unpackers(guide_lines())
        self.assertTrue({"ZIP", "LZH", "ARJ", "ARC", "7Z", "UNAR"} <= set(guide), guide)
        for where, lines in self.documented():
            named = unpackers(lines)
            self.assertTrue(named, where)
            for name, command in named.items():
                if name in guide:
                    self.assertEqual(command, guide[name], "%s: UNPACKER %s" % (where, name))

    def test_arc_and_pak_never_go_to_unar(self):
        guide = guide_lines()
        owners = extension_owners(guide)
        self.assertEqual(unpackers(guide)[owners[".ARC"]].split()[0], "arc")
        self.assertEqual(unpackers(guide)[owners[".PAK"]].split()[0], "arc")
        for where, lines in self.documented():
            # a document that names an unpacker without its line means the
            # guide's
            commands = dict(unpackers(guide), **unpackers(lines))
            for ext, name in extension_owners(lines).items():
                if ext in (".ARC", ".PAK"):
                    self.assertEqual(commands[name].split()[0], "arc", "%s: %s goes to %s" % (where, ext, name))


class EveryFormatUnpacksTenTimes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-unpackers-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.area = os.path.join(self.dir, "ARCHIVES")
        self.work = os.path.join(self.dir, "WORK")
        os.mkdir(self.area)
        os.mkdir(self.work)
        lines = guide_lines()
        owners = extension_owners(lines)
        listing = []
        for name, members, pack in ARCHIVES:
            # every format made here is one the guide gives a line for
            self.assertIn(os.path.splitext(name)[1], owners, name)
            stage = tempfile.mkdtemp(dir=self.dir)
            for m in members:
                shutil.copy(os.path.join(ART, m), stage)
            run(pack(os.path.join(self.area, name), members), stage)
            shutil.rmtree(stage)
            listing.append("%-12s %s" % (name, "pictures packed at test time"))
        with open(os.path.join(self.area, "Files.BBS"), "w") as f:
            f.write("\r\n".join(listing) + "\r\n")
        with open(os.path.join(self.area, "DIR.BBS"), "w") as f:
            f.write(TITLE + "\r\n")
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n 1 %s\nENDAREATABLE\n\nDESCTABLE\n1 %s\nENDDESCTABLE\n\n"
                    "ARCHIVEDIR %s\n%s\n\n" % (self.area, TITLE, self.work, "\n".join(lines)))
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSTYPE WC3.0\nIDLETIME 300\n")

    def test_each_archive_ten_times_in_a_row(self):
        t = Terminal(binary("lumadex") + " /L", self.dir)
        self.addCleanup(t.close)
        t.log_in(welcome=False)
        t.wait_for(LEGEND)
        node_work = os.path.join(self.work, "NODE0")
        for row, (name, members, _) in enumerate(ARCHIVES, start=1):
            with self.subTest(archive=name):
                for attempt in range(RUNS):
                    t.type("t")
                    for _ in range(row - 1):
                        time.sleep(0.1)
                        t.type("d")
                    time.sleep(0.1)
                    t.send("Enter")
                    t.wait_for("Contents of " + name, 20)
                    # the page's legend comes before its entries
                    try:
                        t.wait_for_all([LEGEND] + [" " + m for m in members])
                    except AssertionError as e:
                        raise AssertionError("%s, run %d: %s" % (name, attempt + 1, e))
                    # the unpacked pictures whole (lhasa writes the old
                    # headers' names in lower case)
                    held = {f.upper(): f for f in os.listdir(node_work)}
                    self.assertEqual(sorted(held), sorted(members + ["FILES.BBS"]), "%s, run %d" % (name, attempt + 1))
                    for m in members:
                        with open(os.path.join(node_work, held[m]), "rb") as got, open(os.path.join(ART, m), "rb") as want:
                            self.assertEqual(got.read(), want.read(), "%s: %s, run %d" % (name, m, attempt + 1))
                    t.type("q")
                    t.wait_for(TITLE)
                    t.wait_for(LEGEND)
        t.type("q")
        self.assertEqual(t.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
