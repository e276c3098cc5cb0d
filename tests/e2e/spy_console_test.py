#!/usr/bin/env python3
"""lumadex --spy: a headless door (LUMADEX_DISPLAY=none, no terminal at all)
with a telnet caller on a listen: line, and the sysop's spy in a tmux
terminal of 80x26 (the door's 25 lines and the spy's own). The spy shows the
door's screen with its status line, follows the caller, and its keys are the
sysop's; a spy killed or stopped leaves the caller undisturbed. Two
installations of one user, each with a node 1, are spied apart; a spy, root's
too, never talks to a program of another user posing as a door."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import Terminal, binary, caller_rows  # noqa: E402
from node_bbs import LEGEND, MENU, NodeBbs, spy_socket  # noqa: E402

STATUS = "ADA LOVELACE                   Lumadex - Node 1"
BAR = "Spy: node 1 | Alt-X leaves the spy"
CHAT = "Chat mode enabled. ESC exits."


NOBODY = 65534
# The system's Python, which the other user may run (a Python under root's
# home may not be).
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# A program of another user that poses as a door: it listens where the spy
# looks, draws a forged screen on whoever connects, and keeps every key.
FAKE_DOOR = r"""
import os, socket, sys
path, keys = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
s.bind(path)
s.listen(4)
open(keys + ".ready", "w").close()
row = b"Re-enter the sysop password:".ljust(80)
cells = b"".join(bytes([c, 7]) for c in (b" " * 80) * 11 + row + (b" " * 80) * 13)
while True:
    c, _ = s.accept()
    c.send(b"F" + bytes([25, 30, 12, 1]) + cells)
    while True:
        data = c.recv(4096)
        if not data:
            break
        with open(keys, "ab") as f:
            f.write(data)
    c.close()
"""


def squashed(text):
    """Text without its blanks: a long message wrapped in a pane (whose
    lines lose their trailing blanks) compares with the message."""
    return "".join(text.split())


def rows(screen, count):
    lines = screen.split("\n")
    lines += [""] * (count - len(lines))
    return [line.rstrip() for line in lines[:count]]


class SpyConsole(unittest.TestCase):
    def setUp(self):
        self.terms = []
        self.runtime = tempfile.mkdtemp(prefix="luma-runtime-")
        self.bbs = NodeBbs(door_settings="LOGFILE door.log\n")
        self.door = None
        self.doors = []
        self.others = []  # further node folders, and programs of other users

    def tearDown(self):
        for t in self.terms:
            t.close()
        for door in self.doors:
            if door.poll() is None:
                door.kill()
                door.wait()
        for other in self.others:
            if isinstance(other, NodeBbs):
                other.remove()
            else:
                other.kill()
                other.wait()
        self.bbs.remove()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def start_door(self):
        self.door, self.caller = self.headless_door(self.bbs)
        return self.caller

    def headless_door(self, bbs):
        """bbs's node 1 as a BBS runs it, and its telnet caller at the menu."""
        env = dict(os.environ, LUMADEX_DISPLAY="none", XDG_RUNTIME_DIR=self.runtime)
        with open(bbs.path("door.out"), "w") as out:
            door = subprocess.Popen([binary("lumadex"), "1"], cwd=bbs.dir, env=env,
                                    stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        self.doors.append(door)
        caller = self.term(bbs.telnet(), connect_retry=True)
        caller.past_welcome()
        caller.wait_for(MENU, 20)
        return door, caller

    def term(self, command, connect_retry=False, cwd=None, **kw):
        if connect_retry:
            # the door listens once it has read its settings
            command = "sh -c 'for i in $(seq 100); do %s && break; sleep 0.1; done'" % command
        t = Terminal(command, cwd or self.bbs.dir, **kw)
        self.terms.append(t)
        return t

    def spy(self, target="1", cwd=None):
        return self.term(binary("lumadex") + " --spy " + target, env={"XDG_RUNTIME_DIR": self.runtime},
                         height=26, cwd=cwd)

    def same_as_caller(self, spy, expect, timeout=10.0):
        """The spy's rows 1..24 become the caller's; returns the spy's screen."""
        self.caller.wait_for(expect, timeout)
        end = time.time() + timeout
        while True:
            s = spy.screen()
            if rows(s, 24) == caller_rows(self.caller.screen()):
                return s
            if time.time() > end:
                self.fail("spy and caller differ:\nspy:\n%s\ncaller:\n%s" % (s, self.caller.screen()))
            time.sleep(0.05)

    def door_ends(self):
        self.assertEqual(self.door.wait(timeout=20), 0)
        with open(self.bbs.path("door.log")) as f:
            return f.read()

    def test_spy_watches_follows_and_types_as_the_sysop(self):
        tel = self.start_door()
        t0 = time.monotonic()
        spy = self.spy()
        s = spy.wait_for(STATUS)
        took = time.monotonic() - t0
        sys.stderr.write("spy showed the menu and status line %.2f s after it started\n" % took)
        s = self.same_as_caller(spy, MENU)
        lines = rows(s, 26)
        self.assertTrue(lines[24].startswith(STATUS), lines[24])
        self.assertTrue(lines[25].strip().startswith(BAR), lines[25])

        # The caller's moves, live.
        tel.type("1")
        tel.send("Enter")
        self.same_as_caller(spy, LEGEND)
        tel.send("Enter")  # COLORS.ANS, which fits the caller's screen
        self.same_as_caller(spy, "Press <Enter> to continue", 20)
        tel.send("Enter")
        self.same_as_caller(spy, LEGEND)
        tel.type("q")
        self.same_as_caller(spy, MENU)

        # The sysop's Alt-C at the spy opens chat on the caller's screen;
        # both type, the sysop's ESC ends it.
        spy.send("M-c")
        self.same_as_caller(spy, CHAT)
        spy.type("Hello from the sysop")
        self.same_as_caller(spy, "Hello from the sysop")
        tel.type("hi sysop")
        self.same_as_caller(spy, "hi sysop")
        spy.send("Escape")
        self.same_as_caller(spy, "Chat mode disabled.")

        # Alt-D is not taken from a spy: the caller never hears of a shell.
        spy.send("M-d")
        spy.wait_for("Alt-D (the drop to the shell) is not taken from the spy")
        time.sleep(0.5)
        self.assertNotIn("Sysop dropping to Dos", tel.screen())

        # A second spy sees the same screen.
        other = self.spy()
        self.assertEqual(rows(other.wait_for(MENU), 24)[:6], rows(tel.screen(), 24)[:6])
        # The sysop's Alt-I: a local screen on both spies, the caller waits.
        spy.send("M-i")
        tel.wait_for("Sysop using system, please stand-by....")
        for s in (spy, other):
            s.wait_for("Current system information")
        # The second leaves with its key; the first is killed outright while
        # the door waits for its key. Nobody is left to press one: the door
        # goes back to the caller.
        other.send("M-x")
        other.wait_for("Left the spy; the session goes on.")
        self.assertEqual(other.exit_code(), 0)
        os.kill(spy.program_pid(), signal.SIGKILL)
        tel.type("3")
        tel.send("Enter")
        tel.wait_for(LEGEND)
        tel.type("q")
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        tel.wait_for("Thanks for looking around the demo gallery!")
        log = self.door_ends()
        self.assertIn("sysop key Alt-C (chat)", log)
        # the sysop's console is an access right: who came and went is logged
        self.assertEqual(len(re.findall(r"node 1 spy joined \(process \d+\)", log)), 2, log)
        self.assertEqual(len(re.findall(r"node 1 spy left \(process \d+\)", log)), 2, log)
        self.assertNotIn("Alt-D", log)
        self.assertIn("session end: quit", log)
        # the socket went with the door
        self.assertEqual(os.listdir(os.path.join(self.runtime, "lumadex")), [])

    def test_a_stopped_spy_never_holds_the_caller_up(self):
        tel = self.start_door()
        spy = self.spy()
        spy.wait_for(STATUS)
        # The spy stops reading: the door's frames pile up, then are dropped.
        pid = spy.program_pid()
        os.kill(pid, signal.SIGSTOP)
        try:
            for _ in range(3):
                tel.type("1")
                tel.send("Enter")
                tel.wait_for(LEGEND)
                tel.type("d")
                time.sleep(0.2)
                tel.send("Enter")  # VALLEY.ANS, the longest picture
                tel.wait_for("Press <Enter> to continue", 30)
                tel.send("Enter")
                tel.wait_for(LEGEND)
                tel.type("q")
                tel.wait_for(MENU)
        finally:
            os.kill(pid, signal.SIGCONT)
        # Awake again, it shows the screen as it is now.
        self.same_as_caller(spy, MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertIn("session end: quit", self.door_ends())
        spy.wait_for("The door on node 1 has ended.")

    def test_a_flooding_spy_locks_nobody_out_and_loses_no_key(self):
        tel = self.start_door()
        spy = self.spy()
        spy.wait_for(STATUS)
        # Ctrl-A is taken and swallowed at every prompt, each after the key
        # wait of 20 ms: 300 of them keep the spy's side busy for seconds.
        # Five Up presses come after them.
        spy.send("-N", "300", "C-a")
        spy.send("-N", "5", "Up")
        # The caller answers the menu meanwhile, and is heard.
        tel.type("1")
        tel.send("Enter")
        tel.wait_for(LEGEND, 5)
        tel.type("q")
        tel.wait_for(MENU, 5)
        # None of the spy's keys was lost either: every Up arrived.
        spy.send("M-i")
        spy.wait_for("Time-credit: 10", 20)
        spy.type("x")
        tel.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        self.assertIn("session end: quit", self.door_ends())

    def test_nothing_is_published_where_others_could_reach_it(self):
        folder = os.path.join(self.runtime, "lumadex")
        os.mkdir(folder)
        os.chmod(folder, 0o755)
        tel = self.start_door()
        spy = self.spy()
        self.assertEqual(spy.exit_code(), 1)
        self.assertIn("no door publishes node 1", spy.screen())
        self.assertEqual(os.listdir(folder), [])
        tel.type("q")
        tel.send("Enter")
        log = self.door_ends()
        self.assertIn("sysop's console not published: %s: others may enter it" % folder, log)


    def test_two_installations_of_one_user_each_with_a_node_1_are_spied_apart(self):
        # A test BBS beside the live one: same user, same XDG_RUNTIME_DIR,
        # both doors node 1, both running at once.
        live = self.bbs
        test = NodeBbs(caller="Grace Hopper", door_settings="LOGFILE door.log\n")
        self.others.append(test)
        live_door, live_caller = self.headless_door(live)
        test_door, test_caller = self.headless_door(test)
        logs = {}
        for bbs in (live, test):
            with open(bbs.path("door.log")) as f:
                logs[bbs.dir] = f.read()
        # Each door publishes its console, on a socket of its own.
        for log in logs.values():
            self.assertNotIn("not published", log)
        sockets = {d: re.search(r"sysop's console published at (\S+)", log).group(1) for d, log in logs.items()}
        self.assertNotEqual(sockets[live.dir], sockets[test.dir])
        for d, path in sockets.items():
            self.assertEqual(path, spy_socket(self.runtime, d))

        # --spy 1 in each node folder watches that folder's door.
        live_spy = self.spy(cwd=live.dir)
        test_spy = self.spy(cwd=test.dir)
        live_spy.wait_for(STATUS)
        test_spy.wait_for("GRACE HOPPER                   Lumadex - Node 1")
        self.assertNotIn("GRACE HOPPER", live_spy.screen())
        self.assertNotIn("ADA LOVELACE", test_spy.screen())
        # The test BBS's sysop chats with the test BBS's caller only.
        test_spy.send("M-c")
        test_caller.wait_for(CHAT)
        test_spy.type("test sysop here")
        test_caller.wait_for("test sysop here")
        live_caller.type("1")
        live_caller.send("Enter")
        live_spy.wait_for(LEGEND)
        self.assertNotIn(CHAT, live_caller.screen())
        self.assertNotIn(LEGEND, test_spy.screen())
        test_spy.send("Escape")
        test_caller.wait_for("Chat mode disabled.")

        # A socket named by its path is watched from any folder.
        by_path = self.spy(target=sockets[live.dir], cwd=self.runtime)
        by_path.wait_for(LEGEND)
        self.assertIn(STATUS, by_path.screen())
        # A folder without a door of its own finds none, whatever runs elsewhere.
        elsewhere = self.spy(cwd=self.runtime)
        self.assertEqual(elsewhere.exit_code(), 1)
        self.assertIn(squashed("no door publishes node 1 of %s" % os.path.realpath(self.runtime)),
                      squashed(elsewhere.screen()))

        for caller in (live_caller, test_caller):
            caller.type("q")
            if caller is live_caller:
                caller.wait_for(MENU)
                caller.type("q")
            caller.send("Enter")
        for door in (live_door, test_door):
            self.assertEqual(door.wait(timeout=20), 0)
        for spy in (live_spy, test_spy, by_path):
            spy.wait_for("The door on ")
        self.assertEqual(os.listdir(os.path.join(self.runtime, "lumadex")), [])

    def test_a_spy_talks_only_to_a_door_of_its_folders_owner_root_too(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the programs posing as doors run as another user")
        # Another user's program must reach its socket and its key file.
        os.chmod(self.runtime, 0o755)
        node = tempfile.mkdtemp(prefix="luma-node-", dir=self.runtime)
        own = os.path.join(self.runtime, "lumadex")
        named = os.path.join(self.runtime, "lumadex-%d" % (os.geteuid() + 1001))

        def made_by_other(folder, mode=0o700):
            os.mkdir(folder)
            os.chown(folder, NOBODY, NOBODY)
            os.chmod(folder, mode)
            return folder

        def own_folder(mode):
            os.mkdir(own)
            os.chmod(own, mode)
            return own

        # (what the other user did, the folder, the spy's argument, whether the
        # socket is made elsewhere and moved in ("move") and then given to
        # root ("give"), and why the spy refuses)
        cases = [
            ("made the spy folder of root before any door", lambda: made_by_other(own), "1", None,
             "%s belongs to user %d, not to user 0" % (own, NOBODY)),
            ("made it through a link to a folder of theirs",
             lambda: os.symlink(made_by_other(own + ".theirs"), own) or own, "1", None,
             "%s is a symbolic link" % own),
            ("found root's spy folder writable by all", lambda: own_folder(0o777), "1", None,
             "%s may be written by others" % own),
            ("left their socket in root's spy folder", lambda: own_folder(0o700), "1", "move",
             "{socket} belongs to user %d, not to user 0" % NOBODY),
            ("serve a socket that root's spy folder holds as root's", lambda: own_folder(0o700), "1", "give",
             "{socket} is served by user %d" % NOBODY),
            ("made another user's /tmp folder and named it by path", lambda: made_by_other(named), "path", None,
             "%s belongs to user %d, not to user %d it is named for" % (named, NOBODY, os.geteuid() + 1001)),
        ]
        for what, make_folder, target, move, reason in cases:
            with self.subTest(what):
                shutil.rmtree(own, ignore_errors=True)
                shutil.rmtree(own + ".theirs", ignore_errors=True)
                if os.path.islink(own):
                    os.unlink(own)
                shutil.rmtree(named, ignore_errors=True)
                folder = make_folder()
                name = os.path.basename(spy_socket(self.runtime, node))
                work = tempfile.mkdtemp(prefix="luma-theirs-", dir=self.runtime)
                os.chown(work, NOBODY, NOBODY)
                os.chmod(work, 0o755)
                keys = os.path.join(work, "keys")
                where = os.path.join(work if move else folder, name)
                fake = subprocess.Popen([SYSTEM_PYTHON, "-c", FAKE_DOOR, where, keys], user=NOBODY, group=NOBODY,
                                        extra_groups=[], stderr=subprocess.DEVNULL)
                self.others.append(fake)
                end = time.time() + 10
                while not os.path.exists(keys + ".ready") and time.time() < end:
                    time.sleep(0.02)
                self.assertTrue(os.path.exists(keys + ".ready"))
                if move:
                    os.rename(where, os.path.join(folder, name))
                    where = os.path.join(folder, name)
                    if move == "give":
                        os.chown(where, 0, 0)
                spy = self.spy(target=where if target == "path" else target, cwd=node)
                time.sleep(1.0)
                # The sysop answers what the screen asks.
                spy.type("Sesame0pen")
                spy.send("Enter")
                self.assertEqual(spy.exit_code(), 1, spy.screen())
                screen = squashed(spy.screen())
                self.assertIn(squashed("lumadex --spy: refused: " + reason.format(socket=where)), screen)
                self.assertNotIn(squashed("Re-enter the sysop password"), screen)
                time.sleep(0.3)
                self.assertFalse(os.path.exists(keys), "keys reached the other user's program")
                fake.kill()
                fake.wait()
                spy.close()


if __name__ == "__main__":
    unittest.main()
