#!/usr/bin/env python3
"""The door under an emulated BBS host (bbs_host.py), the caller on Debian's
telnet in tmux: the host's login, the door's area menu, the browser, a
picture that the caller's Enter ends, the quit, and the host again with the
door's exit code 0. Both ways Linux BBS packages start doors: the door on the
caller's inherited socket, and the door on a pseudo-terminal with stdio."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, WELCOME_END, Terminal, binary  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bbs_host.py")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
# Generous: the machine may be busy; every wait polls for its condition.
WAIT = 30.0


class Host:
    """A BBS tree: the door's node folder with its settings and the demo's
    art, and a temp folder of the node where the host writes the drop file."""

    def __init__(self, kit_settings):
        self.root = tempfile.mkdtemp(prefix="luma-host-")
        self.node = os.path.join(self.root, "doors", "lumadex")
        self.temp = os.path.join(self.root, "e", "1", "temp")
        os.makedirs(self.node)
        os.makedirs(self.temp)
        for name in ("ART", "WELCOME", "WELCOME.ANS", "WELCOME.ASC", "LUMAHELP", "LUMAHELP.ANS"):
            os.symlink(os.path.join(DEMO, name), os.path.join(self.node, name))
        with open(os.path.join(DEMO, "Lumadex.ctl")) as f:
            ctl = f.read()
        work = os.path.join(self.node, "WORK")
        os.mkdir(work)
        with open(os.path.join(self.node, "Lumadex.ctl"), "w") as f:
            f.write(ctl.replace("ARCHIVEDIR WORK", "ARCHIVEDIR " + work))
        with open(os.path.join(self.node, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSNAME Host BBS\nBBSPATH %s/\nIDLETIME 300\n%s"
                    % (self.temp, kit_settings))
        self.log = os.path.join(self.root, "host.log")
        self.port_file = os.path.join(self.root, "port")
        self.proc = None

    def start(self, mode, drop):
        # The command a sysop would configure: into the node, then the door.
        command = "cd %s && exec %s 1" % (self.node, binary("lumadex"))
        with open(self.log, "a") as errors:
            self.proc = subprocess.Popen([sys.executable, HOST, "--mode", mode, "--drop", drop,
                                          "--drop-dir", self.temp, "--port-file", self.port_file,
                                          "--log", self.log, command],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=errors)
        end = time.time() + WAIT
        while not os.path.exists(self.port_file):
            if time.time() > end or self.proc.poll() is not None:
                raise AssertionError("the host never listened:\n" + self.log_text())
            time.sleep(0.05)
        with open(self.port_file) as f:
            return int(f.read())

    def log_text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class BbsHost(unittest.TestCase):
    def setUp(self):
        self.host = None
        self.caller = None

    def tearDown(self):
        if self.caller:
            self.caller.close()
            self.caller = None
        if self.host:
            self.host.close()
            self.host = None

    def call(self, mode, drop, kit_settings):
        self.host = Host(kit_settings)
        port = self.host.start(mode, drop)
        self.caller = Terminal("telnet 127.0.0.1 %d" % port, self.host.root,
                               env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        return self.caller

    def wait_for(self, *texts):
        """The caller's first screen with every one of texts."""
        try:
            return self.caller.wait_for_all(texts, WAIT)
        except AssertionError as e:
            raise AssertionError("%s\nhost log:\n%s" % (e, self.host.log_text()))

    def visit(self, key_after_welcome):
        """Login, the door's welcome, a picture ended with Enter, and back to
        the host."""
        tel = self.caller
        self.wait_for("Your name:")
        tel.type("Ada Lovelace")
        tel.send("Enter")
        s = self.wait_for(WELCOME_END)
        self.assertIn("WELCOME TO THE LUMADEX DEMO", s)
        # The welcome stays to be read: the area list does not wipe it.
        time.sleep(4)
        s = tel.screen()
        self.assertIn(WELCOME_END, s)
        self.assertNotIn(MENU, s)
        if key_after_welcome:
            tel.send("Enter")  # it ends the pause and nothing else
        # else the pause ends by itself after its ten seconds
        s = self.wait_for(MENU)
        self.assertIn("[1] Colour pictures", s)
        # Nothing of the login or the negotiation reached the prompt.
        self.assertTrue(s.rstrip().endswith(MENU), s)
        tel.type("1")
        self.wait_for(MENU + " 1")
        tel.send("Enter")
        # the page's legend comes before its entries
        self.wait_for(LEGEND, " COLORS.ANS   The sixteen colours and eight backgrounds")
        # The page keys as the client sends them (ESC [ 6 ~, ESC [ 5 ~ ...).
        tel.send("PageDown")
        s = self.wait_for(" PLASMA19.ANS")
        self.assertNotIn("COLORS.ANS", s)
        tel.send("End")
        tel.send("PageUp")
        self.wait_for(" COLORS.ANS")
        tel.send("Home")
        tel.send("IC")  # Insert and Delete do nothing
        tel.send("DC")
        # Enter views the picture under the bar (Home put it on the first);
        # its NUL (CR NUL from the client) must not be taken for a key that
        # stops it.
        tel.send("Enter")
        s = self.wait_for("Press <Enter> to continue")
        self.assertIn("THE SIXTEEN COLOURS", s)
        tel.send("Enter")
        self.wait_for(LEGEND)
        tel.type("q")
        self.wait_for(MENU)
        tel.type("q")
        tel.send("Enter")
        s = self.wait_for("Back at the host BBS: the door ended with 0")
        self.assertIn("Thanks for looking around the demo gallery!", s)
        self.assertEqual(self.host.proc.wait(WAIT), 0, self.host.log_text())

    def test_door_on_the_inherited_telnet_socket(self):
        # DOOR32.SYS comm type 2 and the socket's descriptor.
        self.call("socket", "door32-socket", "BBSTYPE DOOR32\nCHARSET UTF8\n")
        self.visit(key_after_welcome=True)

    def test_door_on_a_pseudo_terminal_as_wwiv_runs_stdio_doors(self):
        # DOOR32.SYS 0 / 4 with the time in seconds, LF only, CR NUL relayed.
        self.call("pty", "door32-wwiv", "BBSTYPE DOOR32\nCHARSET UTF8\n")
        self.visit(key_after_welcome=False)

    def test_door_on_a_pseudo_terminal_as_enigma_runs_it_with_door32(self):
        # ENiGMA's abracadabra with io: stdio: DOOR32.SYS 2 / -1.
        self.call("pty", "door32-enigma", "BBSTYPE DOOR32\nCHARSET UTF8\n")
        self.visit(key_after_welcome=True)

    def test_door_on_a_pseudo_terminal_with_enigmas_door_sys(self):
        # Its DOOR.SYS names COM1: whatever the line; without COMDEVICE the
        # caller is on standard input/output, and a COMDEVICE stdio says so.
        for settings in ("BBSTYPE GAP\nCHARSET UTF8\n", "BBSTYPE GAP\nCOMDEVICE stdio\nCHARSET UTF8\n"):
            with self.subTest(settings=settings):
                self.call("pty", "doorsys-com1", settings)
                self.visit(key_after_welcome=True)
                self.tearDown()

    def test_door_on_a_pseudo_terminal_as_mystic_writes_door32(self):
        # Mystic on Linux: DOOR32.SYS 2 (telnet) with handle 0, the door's
        # own terminal.
        self.call("pty", "door32-mystic", "BBSTYPE DOOR32\nCHARSET UTF8\n")
        self.visit(key_after_welcome=True)


if __name__ == "__main__":
    unittest.main()
