#!/usr/bin/env python3
"""Real listings and real archives written by other people, read in place
from the shared corpus: every listing opened in the browser in tmux (its
first and its last page as the file has them), every archive opened with its
real unpacker and again with unar, and the archives inside an archive
answered with the nested-archive message. Without the corpus each test is
skipped, never passed."""
import os
import re
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402
from archive_view_test import Bbs, MENU, LEGEND, END_PROMPT, PRESS  # noqa: E402
from corpus import corpus_path

PAGE = 20
ENTRY_TEXT = 79
LINE_BOUND = 128
NEXT_PAGE = "<N>=Next Page"
ARCHIVE_EXTENSIONS = (".ZIP", ".LZH", ".ARJ")  # the demo's USEUNPACKER lines, case as written


LISTS = corpus_path("lists")
CORPUS = os.path.dirname(LISTS) if LISTS else None


def dos_names(hosts):
    """The DOS names the door gives a folder's host names (sorted by bytes):
    short names as they are, upper case; every other name BASE~N.EXT."""
    allowed = set("!#$%&'()-@^_`{}~")

    def ok(c):
        return c.isascii() and (c.isalnum() or c in allowed)

    def short(name):
        base, dot, ext = name.partition(".")
        return (1 <= len(base) <= 8 and (not dot or 1 <= len(ext) <= 3) and "." not in ext
                and all(ok(c) for c in base + ext))

    def part(text):
        return "".join(c.upper() if ok(c) else "_" for c in text if c not in " .")

    names, taken, nxt = {}, set(), {}
    for h in hosts:
        if short(h) and h.upper() not in taken:
            names[h] = h.upper()
            taken.add(names[h])
    for h in hosts:
        if h in names:
            continue
        rest = h.lstrip(".")
        if "." in rest:
            b, e = rest.rsplit(".", 1)
            base, ext = part(b), part(e)[:3]
        else:
            base, ext = part(rest), ""
        base = base or "_"
        key = base[:8] + "." + ext
        n = nxt.get(key, 1)
        while True:
            tail = "~%d" % n
            name = base[:8 - len(tail)] + tail + ("." + ext if ext else "")
            if name not in taken:
                break
            n += 1
        nxt[key] = n
        names[h] = name
        taken.add(name)
    return names


def listing_rows(path):
    """The rows the browser shows for a listing, as the file has them: up
    to its first Ctrl-Z, one row per line, 79 characters, " (a)" after an
    archive's name."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    rows = []
    for line in lines:
        if line.endswith(b"\r"):
            line = line[:-1]
        line = line[:LINE_BOUND]
        text = line[:ENTRY_TEXT]
        name = line.split(b" ")[0].decode("latin-1")
        if line[:1].isalnum() and "." in name and name[name.index("."):][:4] in ARCHIVE_EXTENSIONS:
            text = (text + b" (a)")[:ENTRY_TEXT]
        rows.append(text)
    return rows


def row_pattern(text):
    """A screen row that shows text after the bar's column: ASCII as it is,
    each CP437 byte above 127 as some glyph outside ASCII."""
    out = ""
    for b in text.rstrip(b" "):
        out += re.escape(chr(b)) if b < 128 else "[^\\x00-\\x7f]"
    # the terminal keeps no blanks at the end of a row
    return re.compile("^" + (" " + out if out else "") + "$")


@unittest.skipIf(CORPUS is None, "the shared corpus is not on this machine")
class CorpusFiles(unittest.TestCase):
    def setUp(self):
        self.terms = []
        self.bbs = Bbs()
        self.bbs.edit("Lumadex.ctl", lambda t: re.sub(r"(?m)^WELCOME .*$", "", t))

    def tearDown(self):
        for t in self.terms:
            t.close()
        self.bbs.remove()

    def add_area(self, folder, listing, title):
        """Area 5: folder as it is, with listing (a name in the folder, or a
        full DOS name) for its listing file."""
        self.bbs.edit("Lumadex.ctl", lambda t: t.replace(
            "ENDAREATABLE", " 5 %s %s\nENDAREATABLE" % (folder, listing), 1).replace(
            "ENDDESCTABLE", "5 %s\nENDDESCTABLE" % title, 1))

    def door(self, env=None):
        t = Terminal(binary("lumadex") + " /L", self.bbs.dir, env or self.bbs.env())
        self.terms.append(t)
        t.log_in(welcome=False)
        t.wait_for(MENU)
        return t

    def enter_area(self, t, number):
        t.type(str(number))
        t.send("Enter")
        return t.wait_for(LEGEND, 30)

    def assert_page(self, screen, expected, what):
        shown = screen.split("\n")[1:1 + len(expected)]
        for i, (row, text) in enumerate(zip(shown, expected)):
            self.assertRegex(row.rstrip(" "), row_pattern(text), "%s, row %d of the page" % (what, i + 1))

    def wait_page(self, t, expected, what, timeout=10.0):
        """The first screen whose page shows the rows expected: the browser
        draws its title and legend first, then the entries one by one. A
        page that never comes is failed on the last screen seen."""
        patterns = [row_pattern(text) for text in expected]
        end = time.time() + timeout
        while True:
            s = t.screen()
            shown = s.split("\n")[1:1 + len(expected)]
            if len(shown) == len(patterns) and all(p.match(r.rstrip(" ")) for p, r in zip(patterns, shown)):
                return s
            if time.time() > end:
                self.assert_page(s, expected, what)
                self.fail("%s: the page is not whole:\n%s" % (what, s))
            time.sleep(0.05)

    def test_every_listing_shows_its_first_and_last_page(self):
        folder = os.path.join(CORPUS, "lists")
        hosts = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
        self.assertTrue(hosts)
        aliases = dos_names(hosts)
        for host in hosts:
            with self.subTest(listing=host):
                rows = listing_rows(os.path.join(folder, host))
                pages = (len(rows) + PAGE - 1) // PAGE
                self.bbs.remove()
                self.bbs = Bbs()
                self.bbs.edit("Lumadex.ctl", lambda t: re.sub(r"(?m)^WELCOME .*$", "", t))
                self.add_area(folder, aliases[host], "A real listing")
                t = self.door()
                self.enter_area(t, 5)
                s = self.wait_page(t, rows[:PAGE], "first page")
                self.assertIn("A real listing", s.split("\n")[0])
                if pages > 1:
                    # PgDn as often as there are pages; the last page shows no
                    # <N> in its legend
                    t.type("n" * (pages - 1))
                    end = time.time() + 60
                    while time.time() < end:
                        s = t.screen()
                        if NEXT_PAGE not in s and LEGEND in s:
                            break
                        time.sleep(0.2)
                    self.assertNotIn(NEXT_PAGE, s)
                    last = rows[(pages - 1) * PAGE:]
                    s = self.wait_page(t, last, "last page")
                    # nothing is shown below the file's last line
                    self.assertEqual(s.split("\n")[1 + len(last)].strip(), "")
                t.type("q")
                t.wait_for(MENU)
                t.type("q")
                t.send("Enter")
                self.assertEqual(t.exit_code(), 0)
                t.close()
                self.terms.remove(t)

    def open_row(self, t, row):
        t.type("t")
        for _ in range(row - 1):
            time.sleep(0.15)
            t.type("d")
        time.sleep(0.15)
        t.send("Enter")

    def test_every_archive_opens_with_its_real_unpacker_and_with_unar(self):
        folder = os.path.join(CORPUS, "archives")
        listing_dir = tempfile.mkdtemp(dir=self.bbs.dir)
        with open(os.path.join(listing_dir, "A.BBS"), "wb") as f:
            f.write(b"BFDSLIST.ZIP  a file list with its notices\r\n"
                    b"BBS9401.LZH   archives inside an archive\r\n")
        self.add_area(folder, "L:\\A.BBS", "Real archives")
        env = self.bbs.env(LANTHORN_DRIVES="L=" + listing_dir)
        unar = "unar -q -f -D -o %2 %1 > NUL"
        rounds = [("real unpackers", None), ("unar", {"ZIP": unar, "LZH": unar})]
        for label, unpackers in rounds:
            with self.subTest(unpackers=label):
                for kind, command in (unpackers or {}).items():
                    self.bbs.set_unpacker(kind, command)
                t = self.door(env)
                # a round that fails ends its door: the next round's door runs
                # on the same node
                try:
                    self.enter_area(t, 5)
                    # BFDSLIST.ZIP: its small members listed by lumalist (the
                    # 212667-byte file list is 10000 bytes or more and is not)
                    self.open_row(t, 1)
                    t.wait_for("Contents of BFDSLIST.ZIP", 30)
                    s = t.wait_for("README2")
                    self.assertIn(" FILE_ID.DIZ", s)
                    self.assertNotIn("BFDSLIST.TXT", s)
                    self.open_row(t, 5)  # README2, below the three header lines and FILE_ID.DIZ
                    s = t.wait_for(END_PROMPT, 20)
                    self.assertIn("FileGate", s.replace(" ", ""))
                    t.send("Enter")
                    t.wait_for(LEGEND)
                    t.type("q")
                    t.wait_for("Real archives")
                    t.wait_for(LEGEND)
                    # BBS9401.LZH: its members are archives; each listed one is
                    # refused with the nested-archive message
                    self.open_row(t, 2)
                    t.wait_for("Contents of BBS9401.LZH", 30)
                    s = t.wait_for(LEGEND)
                    members = ["BBSATXT.LZH", "BBSDOC.LZH", "BBSLIST.LZH", "BBSNEWS.LZH", "BBSPPG.LZH", "BBSREGO.LZH"]
                    for m in members:
                        self.assertIn(" " + m + "  (a)", s)  # lumalist's "NAME " and the door's " (a)"
                    for row in range(4, 4 + len(members)):
                        self.open_row(t, row)
                        t.wait_for_all(["Nested archives are not supported .. sorry.", PRESS])
                        t.send("Enter")
                        s = t.wait_for(LEGEND)
                        self.assertIn("Contents of BBS9401.LZH", s)
                    t.type("q")
                    t.wait_for("Real archives")
                    t.wait_for(LEGEND)
                    t.type("q")
                    t.wait_for(MENU)
                    t.type("q")
                    t.send("Enter")
                    self.assertEqual(t.exit_code(), 0)
                finally:
                    t.close()
        self.assertEqual(os.listdir(self.bbs.path("WORK")), [])


if __name__ == "__main__":
    unittest.main()
