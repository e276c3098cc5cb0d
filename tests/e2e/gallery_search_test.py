"""The gallery that describes and finds itself, in tmux as a caller: every
corpus picture with an artist in its SAUCE record (read in place) found by
that name from the area menu, one opened from the hits and the hits left
with Q; nothing found; a ZIP with a FILE_ID.DIZ opened with the real
unzip; lumadex --index building the index ahead and the search using it;
the demo's Gallery.ctl is the demo's Lumadex.ctl with the gallery on.
Without the corpus the corpus test is skipped, never passed."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402
from archive_view_test import Bbs, LEGEND, END_PROMPT, make_zip  # noqa: E402
from corpus import corpus_path  # noqa: E402

FIND_MENU = "Area number, [L]ist, [F]ind, [V]ersion, [Q]uit Lumadex ?"
FIND_PROMPT = "Find pictures by name, title, artist or group:"
ART = corpus_path("art")
GALLERY = "\nARTDESCRIPTIONS ON\nFIND ON\nFINDINDEX %s\n"


def sauce(path):
    """(title, artist, group) of the file's SAUCE record, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 128 or data[-128:-121] != b"SAUCE00":
        return None
    r = data[-128:]

    def field(a, b):
        return r[a:b].split(b"\0")[0].decode("cp437").rstrip(" ")
    return field(7, 42), field(42, 62), field(62, 82)


def sauce_record(title, artist, group):
    def pad(s, n):
        return s.encode("cp437").ljust(n, b" ")
    return (b"SAUCE00" + pad(title, 35) + pad(artist, 20) + pad(group, 20) + b"19960101" +
            b"\0" * 4 + b"\x01\x01" + b"\x50\0\x19\0\0\0\0\0" + b"\0\0" + b"\0" * 22)


class Gallery(unittest.TestCase):
    def setUp(self):
        self.bbs = Bbs()
        self.index = tempfile.mkdtemp(prefix="luma-find-index-")
        self.terms = []
        self.bbs.edit("Lumadex.ctl", lambda t: re.sub(r"(?m)^WELCOME .*$", "", t) + GALLERY % self.index)

    def tearDown(self):
        for t in self.terms:
            t.close()
        self.bbs.remove()
        subprocess.run(["rm", "-rf", self.index])

    def add_area(self, number, folder, listing, title):
        self.bbs.edit("Lumadex.ctl", lambda t: t.replace(
            "ENDAREATABLE", " %d %s %s\nENDAREATABLE" % (number, folder, listing), 1).replace(
            "ENDDESCTABLE", "%d %s\nENDDESCTABLE" % (number, title), 1))

    def door(self):
        t = Terminal(binary("lumadex") + " /L", self.bbs.dir, self.bbs.env())
        self.terms.append(t)
        t.log_in(welcome=False)
        t.wait_for(FIND_MENU)
        return t

    def find(self, t, words):
        t.type("f")
        t.send("Enter")
        t.wait_for(FIND_PROMPT)
        t.type(words)
        t.send("Enter")

    def rows(self, t):
        return t.screen().split("\n")

    def open_row(self, t, row):
        t.type("t")
        for _ in range(row - 2):
            time.sleep(0.1)
            t.type("d")
        time.sleep(0.1)
        t.send("Enter")

    @unittest.skipIf(ART is None, "the shared corpus is not on this machine")
    def test_every_corpus_picture_found_by_its_artist(self):
        # One area for each folder of the corpus's art, read in place, with
        # a listing of bare names as mirrors have them.
        lists = tempfile.mkdtemp(dir=self.bbs.dir)
        pictures = {}
        for number, sub in enumerate(sorted(os.listdir(ART)), start=5):
            folder = os.path.join(ART, sub)
            if not os.path.isdir(folder):
                continue
            names = sorted(os.listdir(folder))
            listing = os.path.join(lists, sub.upper() + ".BBS")
            with open(listing, "wb") as f:
                f.write(b"".join(n.encode() + b"\r\n" for n in names))
            self.add_area(number, folder, listing, "Corpus " + sub)
            for n in names:
                record = sauce(os.path.join(folder, n))
                if record and record[1]:
                    pictures.setdefault(record[1], []).append((n, record))
        self.assertGreaterEqual(sum(len(v) for v in pictures.values()), 7)
        t = self.door()
        opened = False
        for artist, found in sorted(pictures.items()):
            with self.subTest(artist=artist):
                self.find(t, artist)
                # the page's legend comes before its entries: read once
                # every hit is drawn (or failed on the last screen seen)
                names = [name for name, _ in found]

                def all_hits(screen):
                    rows = screen.split("\n")
                    return LEGEND in screen and all(any(r[1:].startswith(n + " ") for r in rows) for n in names)

                try:
                    s = t.wait_until(all_hits, 30, "the hits")
                except AssertionError:
                    s = t.screen()
                rows = s.split("\n")
                self.assertTrue(rows[0].startswith("Found "), rows[0])
                self.assertIn(" for " + artist, rows[0])
                for name, (title, who, group) in found:
                    row = next((i for i, r in enumerate(rows) if r[1:].startswith(name + " ")), None)
                    self.assertIsNotNone(row, "%s not among the hits:\n%s" % (name, s))
                    # its line says what its record says
                    self.assertIn("by " + who, rows[row])
                if not opened:
                    # one of them opened from the hits, and the list back
                    name = found[0][0]
                    row = next(i for i, r in enumerate(rows) if r[1:].startswith(name + " "))
                    self.open_row(t, row + 1)
                    t.wait_for(END_PROMPT, 30)
                    t.send("Enter")
                    t.wait_for(LEGEND)
                    t.type("i")
                    s = t.wait_for("Press any key to continue")
                    self.assertIn(found[0][1][0] or found[0][1][1], s)
                    t.send("Enter")
                    t.wait_for(LEGEND)
                    opened = True
                t.type("q")
                t.wait_for(FIND_MENU)
        self.find(t, "no such artist anywhere")
        s = t.wait_for("No pictures found for no such artist anywhere")
        self.assertIn(FIND_MENU, s.split("No pictures found")[1])
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(os.listdir(self.index), "the search kept no index")

    def test_zip_with_its_description_and_described_pictures(self):
        make_zip(self.bbs.path("ART", "PACKED", "DIZ.ZIP"), [
            ("FILE_ID.DIZ", b"\x1b[2J\x1b[1;31mMIST PACK\x07 1996\r\nten pictures of mist\r\n", False),
            ("MIST.ANS", b"\x1b[0mmist\r\n\x1a" + sauce_record("Mist Over Lakes", "Lord Jazz", "ACiD"), False),
            ("PLAIN.ANS", b"\x1b[0mno record\r\n", False),
        ])
        self.bbs.edit(os.path.join("ART", "PACKED", "Files.BBS"),
                      lambda t: "DIZ.ZIP      a pack with its FILE_ID.DIZ\r\n" + t)
        t = self.door()
        t.type("4")
        t.send("Enter")
        t.wait_for(LEGEND)
        self.open_row(t, 2)
        s = t.wait_for("Contents of DIZ.ZIP", 30)
        # MIST.ANS, then PLAIN.ANS below it
        s = t.wait_for_all(["MIST.ANS", " PLAIN.ANS"])
        rows = s.split("\n")
        self.assertEqual(rows[1:3], [" ^[[2J^[[1;31mMIST PACK^G 1996", " ten pictures of mist"])
        mist = next(r for r in rows if r.startswith(" MIST.ANS"))
        self.assertEqual(mist, " MIST.ANS     Mist Over Lakes by Lord Jazz/ACiD")
        self.assertIn(" PLAIN.ANS", rows)
        t.type("q")
        t.wait_for("Archives of our pictures")

    def test_index_built_ahead_and_used(self):
        art = os.path.join(self.bbs.dir, "MIRROR")
        for k in range(3):
            os.makedirs(os.path.join(art, "PACK%d" % k))
            with open(os.path.join(art, "PACK%d" % k, "Files.BBS"), "wb") as f:
                f.write(b"P%d.ANS\r\n" % k)
            with open(os.path.join(art, "PACK%d" % k, "P%d.ANS" % k), "wb") as f:
                f.write(b"\x1b[0mx\r\n\x1a" + sauce_record("Pack %d" % k, "Lord Jazz", "ACiD"))
            self.add_area(10 + k, "MIRROR\\PACK%d" % k, "", "Pack %d" % k)
        run = lambda: subprocess.run([binary("lumadex"), "--index"], cwd=self.bbs.dir, capture_output=True, text=True)
        first = run()
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertRegex(first.stdout, r"^7 areas, \d+ pictures: 7 areas read afresh")
        second = run()
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn(": 0 areas read afresh", second.stdout)
        self.assertEqual(sorted(os.listdir(os.path.join(art, "PACK0"))), ["Files.BBS", "P0.ANS"])
        # the search reads the index: a picture changed in place is found
        # by its record as the index holds it
        with open(os.path.join(art, "PACK1", "P1.ANS"), "r+b") as f:
            f.seek(-128 + 42, 2)
            f.write(b"Somebody Else       ")
        t = self.door()
        self.find(t, "lord jazz")
        # the page's legend comes before its entries, the third hit last
        rows = t.wait_for_all([LEGEND, " P2.ANS"], 30).split("\n")
        self.assertEqual(rows[0], "Found 3 for lord jazz")
        self.assertEqual(rows[1:4], [" P%d.ANS       Pack %d by Lord Jazz/ACiD" % (k, k) for k in range(3)])

    def test_index_folder_missing_is_named(self):
        self.bbs.edit("Lumadex.ctl", lambda t: t.replace("FINDINDEX %s" % self.index, "FINDINDEX NO/SUCH/FOLDER"))
        r = subprocess.run([binary("lumadex"), "--index"], cwd=self.bbs.dir, capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr, r"Lumadex\.ctl:\d+: FINDINDEX NO/SUCH/FOLDER is no folder and cannot be made")
        r = subprocess.run([binary("lumadex"), "--index", "1", "2", "3"], cwd=self.bbs.dir, capture_output=True,
                           text=True)
        self.assertEqual((r.returncode, r.stderr), (2, "usage: lumadex --index [NODE] [CONFIG]\n"))


class DemoGallery(unittest.TestCase):
    def test_gallery_ctl_is_the_demo_with_the_gallery_on(self):
        demo = os.path.join(SOURCE, "demo")
        with open(os.path.join(demo, "Lumadex.ctl")) as f:
            plain = [line for line in f.read().splitlines() if line and not line.startswith(";")]
        with open(os.path.join(demo, "Gallery.ctl")) as f:
            gallery = [line for line in f.read().splitlines() if line and not line.startswith(";")]
        self.assertEqual([line for line in gallery if line not in plain],
                         ["HELPFILENAME GALLHELP", "ARTDESCRIPTIONS ON", "FIND ON", "FINDINDEX WORK\\FIND"])
        self.assertEqual([line for line in plain if line not in gallery], ["HELPFILENAME LUMAHELP"])
        # the gallery's help is the browser's, and names the area menu's F
        with open(os.path.join(demo, "LUMAHELP"), "rb") as f:
            help_text = f.read()
        with open(os.path.join(demo, "GALLHELP"), "rb") as f:
            gallery_help = f.read()
        self.assertTrue(gallery_help.startswith(help_text))
        self.assertIn(b"F                      find pictures in every area", gallery_help)
        r = subprocess.run([binary("lumadex"), "--check", "0", "Gallery.ctl"], cwd=demo, capture_output=True,
                           text=True)
        self.assertEqual((r.returncode, r.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
