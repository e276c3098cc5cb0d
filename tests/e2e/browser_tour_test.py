#!/usr/bin/env python3
"""The file browser in a real terminal: a sysop's local session over the demo
BBS, from the area menu through the list's pages, the highlight bar, tags,
pictures, their prompts, the slide show and the help file, back to the menu;
then a gallery of our own with three full pages and a slow picture."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
MENU_PROMPT = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View <space>=Tag <?>=Help <Q>=Quit"
ONLY_PAGE = "<R>=Redisplay <S>=Slide Show"
FIRST_OF_MANY = "<N>=Next Page <R>=Redisplay <S>=Slide Show"
MIDDLE = "<N>=Next Page <P>=Prior Page <R>=Redisplay <S>=Slide Show"
LAST_OF_TWO = "<P>=Prior Page <R>=Redisplay <S>=Slide Show"
LAST_OF_MANY = "<P>=Prior Page <F>=First Page <R>=Redisplay <S>=Slide Show"
HELP_LINE = "<S>lower, <F>aster, Press any other key to stop screen"
END_PROMPT = "Press <Enter> to continue"
STOP_PROMPT = "[R]edisplay Screen, [Q]uit Current Screen: "

# The demo's colours (Lanthorn.Ctl): FOREGROUND 7, PROMPTCOLOR 0 7 15.
NORMAL, BAR, TITLE, KEY_NAME = 7, 15, 12, 14
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def cells(coloured):
    """The pane from capture-pane -e as rows of (character, PC foreground)."""
    rows = []
    fg = NORMAL
    for line in coloured.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
                end = i + 2
                while line[end] not in "mABCDHJK":
                    end += 1
                if line[end] == "m":
                    params = [int(p) if p else 0 for p in line[i + 2:end].split(";")]
                    k = 0
                    while k < len(params):
                        p = params[k]
                        if p in (0, 39):
                            fg = NORMAL
                        elif 30 <= p <= 37:
                            fg = ANSI_TO_PC[p - 30]
                        elif 90 <= p <= 97:
                            fg = ANSI_TO_PC[p - 90] + 8
                        elif p in (38, 48):
                            k += 2  # 256-colour forms: not used by the door
                        k += 1
                i = end + 1
                continue
            row.append((line[i], fg))
            i += 1
        rows.append(row)
    return rows


def foreground_of(row):
    """The foreground of a row's text (blanks carry none that can be seen)."""
    colours = {fg for ch, fg in row if ch != " "}
    return colours.pop() if len(colours) == 1 else colours


def legend_colours(text):
    """The colours the legend must have: key names 14, the rest 7."""
    out, inside = [], False
    for ch in text:
        if ch == ">":
            inside = False
        out.append(KEY_NAME if inside else NORMAL)
        if ch == "<":
            inside = True
    return out


def wait_row(term, row, text, timeout=10.0):
    """The first screen whose row (0 = the top one) reads text and nothing
    after it: a prompt written over the help line is read once the rest of
    its row is cleared, which the door writes after the prompt."""
    def whole(s):
        rows = s.split("\n")
        return len(rows) > row and rows[row].rstrip() == text
    return term.wait_until(whole, timeout)


class Browser:
    """Reads the browser's screen: the page, the bar and the legend."""

    def __init__(self, term, test):
        self.t = term
        self.test = test

    def rows(self):
        return self.t.screen().split("\n")

    def bar_lines(self, coloured):
        rows = cells(coloured)
        return [n for n in range(1, 21) if n < len(rows) and foreground_of(rows[n]) == BAR]

    def state(self):
        """(first entry of the page, line with the bar, second legend row)."""
        coloured = self.t.colours()
        rows = self.rows()
        bars = self.bar_lines(coloured)
        return (rows[1].rstrip(), bars, rows[23].rstrip())

    def wait(self, first, bar, legend2, timeout=10.0):
        """Waits until the page starting with `first` shows, the bar on
        `bar` (1..20) alone, the second legend row `legend2`."""
        want = (first, [bar], legend2)
        end = time.time() + timeout
        got = None
        while time.time() < end:
            got = self.state()
            if got == want:
                return
            time.sleep(0.05)
        self.test.fail("browser is at %r, not %r; screen:\n%s" % (got, want, self.t.screen()))

    def still(self, first, bar, legend2):
        """A key that must do nothing: the screen stays as it was."""
        time.sleep(0.4)
        self.test.assertEqual(self.state(), (first, [bar], legend2))


class DemoTour(unittest.TestCase):
    def setUp(self):
        self.term = None
        with open(os.path.join(DEMO, "ART", "COLOR", "Files.BBS"), encoding="cp437") as f:
            self.colour_list = [line.rstrip("\r\n")[:79] for line in f]

    def tearDown(self):
        if self.term:
            self.term.close()

    def start(self, args, cwd, env=None):
        self.term = Terminal(binary("lumadex") + " " + args, cwd, dict({"LANTHORN_SPEAKER": "none"}, **(env or {})))
        return self.term

    def line(self, n):
        return " " + self.colour_list[n - 1]

    def test_demo_gallery(self):
        t = self.start("/S", DEMO)
        t.past_welcome()
        t.wait_for(MENU_PROMPT)
        t.type("1")
        t.send("Enter")
        # The page is read once its last line is drawn: the title and the
        # legend come first.
        s = t.wait_for_all([FIRST_OF_MANY, self.line(20).rstrip()])
        rows = s.split("\n")
        # The title from DIR.BBS, twenty lines, an empty row, the legend.
        self.assertEqual(rows[0].rstrip(), "Colour pictures")
        for n in range(1, 21):
            self.assertEqual(rows[n].rstrip(), self.line(n).rstrip(), "row %d" % (n + 1))
        self.assertEqual(rows[21].strip(), "")
        self.assertEqual(rows[22].rstrip(), LEGEND)
        self.assertEqual(rows[23].rstrip(), FIRST_OF_MANY)
        coloured = cells(t.colours())
        self.assertEqual(foreground_of(coloured[0]), TITLE)
        for r, text in ((22, LEGEND), (23, FIRST_OF_MANY)):
            got = [fg for ch, fg in coloured[r][:len(text)]]
            want = legend_colours(text)
            self.assertEqual([g for g, ch in zip(got, text) if ch != " "],
                             [w for w, ch in zip(want, text) if ch != " "], "legend row %d" % (r + 1))
        b = Browser(t, self)
        p1, p2 = self.line(1), self.line(21)
        b.wait(p1, 1, FIRST_OF_MANY)
        self.assertEqual(foreground_of(coloured[2]), NORMAL)

        # Movement: page 1 holds lines 1..20, page 2 the last seven.
        t.type("d"); b.wait(p1, 2, FIRST_OF_MANY)
        t.type("u"); b.wait(p1, 1, FIRST_OF_MANY)
        t.type("u"); b.still(p1, 1, FIRST_OF_MANY)      # Up on line 1 of page 1
        t.type("p"); b.still(p1, 1, FIRST_OF_MANY)      # P on page 1
        t.type("f"); b.still(p1, 1, FIRST_OF_MANY)      # F on page 1
        t.type("b"); b.wait(p1, 20, FIRST_OF_MANY)
        t.type("d"); b.wait(p2, 1, LAST_OF_TWO)         # Down on line 20: next page, line 1
        s = t.screen().split("\n")
        self.assertEqual([r.rstrip() for r in s[1:8]], [self.line(n).rstrip() for n in range(21, 28)])
        self.assertEqual([r.strip() for r in s[8:21]], [""] * 13)
        t.send("End"); b.wait(p2, 7, LAST_OF_TWO)
        t.type("d"); b.still(p2, 7, LAST_OF_TWO)        # Down on the last line of a short last page
        t.type("n"); b.still(p2, 7, LAST_OF_TWO)        # N on the last page
        t.type("u"); b.wait(p2, 6, LAST_OF_TWO)
        t.send("Home"); b.wait(p2, 1, LAST_OF_TWO)
        t.send("Up"); b.wait(p1, 20, FIRST_OF_MANY)     # Up on line 1 of page 2: page 1, line 20
        t.type("t"); b.wait(p1, 1, FIRST_OF_MANY)
        t.send("Down"); b.wait(p1, 2, FIRST_OF_MANY)
        t.send("PageDown"); b.wait(p2, 1, LAST_OF_TWO)
        t.send("PageUp"); b.wait(p1, 1, FIRST_OF_MANY)
        t.type("n"); b.wait(p2, 1, LAST_OF_TWO)
        t.type("f"); b.wait(p1, 1, FIRST_OF_MANY)       # F on page 2: page 1
        t.type("n"); b.wait(p2, 1, LAST_OF_TWO)
        t.type("p"); b.wait(p1, 1, FIRST_OF_MANY)

        # Tags: Space marks ">" and a second Space takes it off again; a
        # description line takes none; the tags survive a page change.
        t1 = ">" + self.line(1)[1:]
        t.type(" "); b.wait(t1, 1, FIRST_OF_MANY)
        t.type("d"); b.wait(t1, 2, FIRST_OF_MANY)
        t.type(" ")
        t.wait_until(lambda s: s.split("\n")[2].startswith(">VALLEY.ANS"))
        t.type("d"); b.wait(t1, 3, FIRST_OF_MANY)
        t.type("  "); b.still(t1, 3, FIRST_OF_MANY)
        self.assertEqual(t.screen().split("\n")[3].rstrip(), self.line(3).rstrip())  # tagged twice: untagged
        t.type("n"); b.wait(p2, 1, LAST_OF_TWO)
        t.type("b "); b.still(p2, 7, LAST_OF_TWO)       # Space on the description line
        t.type("r"); b.still(p2, 7, LAST_OF_TWO)        # R redraws: still no marker there
        self.assertEqual(t.screen().split("\n")[7].rstrip(), self.line(27).rstrip())
        t.type("p"); b.wait(t1, 1, FIRST_OF_MANY)
        self.assertTrue(t.screen().split("\n")[2].startswith(">VALLEY.ANS"))

        # Slide show: both tagged pictures in list order, each with the
        # slide show's end prompt; afterwards no tags are left.
        slide_end = END_PROMPT + ", [A]bort Slide Show"
        t.type("s")
        s = wait_row(t, 24, slide_end)
        self.assertIn("THE SIXTEEN COLOURS", s)
        t.send("Enter")
        # the second tagged picture: the valley, which has no text of its own
        s = t.wait_until(lambda s: slide_end in s and "THE SIXTEEN COLOURS" not in s, timeout=15)
        t.send("Enter")
        b.wait(p1, 1, FIRST_OF_MANY)
        self.assertFalse(any(r.startswith(">") for r in t.screen().split("\n")))

        # Enter, and S without tags, show the picture with the plain end prompt.
        for press in (lambda: t.send("Enter"), lambda: t.type("s")):
            press()
            s = wait_row(t, 24, END_PROMPT)
            self.assertIn("THE SIXTEEN COLOURS", s)
            t.send("Enter")
            b.wait(p1, 1, FIRST_OF_MANY)

        # Help: the help file, then the page again.
        t.type("?")
        # the help is read once its prompt, below it, is drawn
        s = t.wait_for_all(["Keys of the file browser", "Press any key to continue ...."])
        self.assertIn("slide show of the tagged files", s)
        self.assertIn("I                      SAUCE information", s)
        t.send("Enter")
        b.wait(p1, 1, FIRST_OF_MANY)

        # Q: back to the menu.
        t.type("q")
        t.wait_for(MENU_PROMPT)

        # The animated picture: a key stops it with the stop prompt, R draws
        # it again, Q quits it without the end prompt.
        t.type("2")
        t.send("Enter")
        s = t.wait_for(ONLY_PAGE)
        self.assertEqual(s.split("\n")[0].rstrip(), "Moving pictures and music")
        b.wait(" BOUNCE.ANS   A block bouncing round the screen (animated)", 1, ONLY_PAGE)
        t.send("Enter")
        t.wait_for("The bouncing block")
        t.type("x")
        # the prompt ends in ": " and the rest of its row is blank
        wait_row(t, 24, STOP_PROMPT.rstrip())
        t.type("r")
        t.wait_until(lambda s: STOP_PROMPT.rstrip() not in s and "The bouncing block" in s)
        t.type("x")
        t.wait_for(STOP_PROMPT.rstrip())
        t.type("q")
        b.wait(" BOUNCE.ANS   A block bouncing round the screen (animated)", 1, ONLY_PAGE)
        self.assertNotIn(END_PROMPT, t.screen())

        # F and S change the speed and do not stop the picture: five F take
        # the delay to nothing, and it runs to its end prompt.
        t.send("Enter")
        t.wait_for("The bouncing block")
        t.type("sfffffff")
        s = t.wait_for(END_PROMPT)
        self.assertNotIn(STOP_PROMPT.rstrip(), s)
        t.send("Enter")
        b.wait(" BOUNCE.ANS   A block bouncing round the screen (animated)", 1, ONLY_PAGE)

        t.type("q")
        t.wait_for(MENU_PROMPT)
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0)

    def test_three_full_pages_and_a_slow_picture(self):
        """What the demo cannot show: a last page of 20 lines, the legend of
        a middle page, and a picture slow enough that its help line stays
        on the screen (the demo's animations clear the screen first)."""
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(os.path.join(DEMO, "Lanthorn.Ctl"), d)
            with open(os.path.join(d, "Lumadex.ctl"), "w") as f:
                f.write("AREATABLE\n 1 GALLERY\nENDAREATABLE\n\nDESCTABLE\n1 Sixty lines\nENDDESCTABLE\n")
            os.mkdir(os.path.join(d, "GALLERY"))
            names = ["SLOW.ANS"] + ["GONE%02d.ANS" % n for n in range(2, 61)]
            with open(os.path.join(d, "GALLERY", "Files.BBS"), "w") as f:
                for n, name in enumerate(names, 1):
                    f.write("%-12s Line %d\r\n" % (name, n))
            # Two spinners twenty columns apart, drawn in turn: the cursor
            # jumps, so the picture counts as an animation and is slowed.
            frames = "".join("\x1b[5;%dH%s" % (10 + 20 * (i % 2), "|/-\\"[i % 4]) for i in range(600))
            with open(os.path.join(d, "GALLERY", "SLOW.ANS"), "w") as f:
                f.write("\x1b[0mSpinning" + frames)
            line = lambda n: " %-12s Line %d" % (names[n - 1], n)
            t = self.start("/S", d)
            # One area: its list at once, no menu.
            s = t.wait_for(FIRST_OF_MANY)
            self.assertEqual(s.split("\n")[0].rstrip(), "Sixty lines")
            self.assertNotIn(MENU_PROMPT, s)
            b = Browser(t, self)
            b.wait(line(1), 1, FIRST_OF_MANY)
            t.type("n"); b.wait(line(21), 1, MIDDLE)
            t.type("n"); b.wait(line(41), 1, LAST_OF_MANY)
            t.type("b"); b.wait(line(41), 20, LAST_OF_MANY)
            t.type("d"); b.wait(line(41), 1, LAST_OF_MANY)   # Down on line 20 of the last page: line 1
            t.type("u"); b.wait(line(21), 20, MIDDLE)
            t.type("f"); b.wait(line(1), 1, FIRST_OF_MANY)
            # A listed file that is not there: the caller is told on the
            # legend rows, and a key gives the page back as it was.
            t.type("d"); b.wait(line(1), 2, FIRST_OF_MANY)
            t.send("Enter")
            s = t.wait_for_all(["I cannot open GONE02.ANS .. sorry.", "Press any key to continue ...."])
            self.assertNotIn("Spinning", s)
            t.send("Enter"); b.wait(line(1), 2, FIRST_OF_MANY)
            t.type("u"); b.wait(line(1), 1, FIRST_OF_MANY)
            t.send("Enter")
            # the help line is drawn first, then the picture above it
            s = t.wait_for_all([HELP_LINE, "Spinning"])
            self.assertEqual(s.split("\n")[24].rstrip(), HELP_LINE)
            t.type("fffff")
            wait_row(t, 24, END_PROMPT)
            t.send("Enter")
            b.wait(line(1), 1, FIRST_OF_MANY)
            # Leaving the browser of the only area ends the door.
            t.type("q")
            self.assertEqual(t.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
