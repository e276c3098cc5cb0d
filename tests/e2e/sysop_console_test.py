#!/usr/bin/env python3
"""Who has the sysop's console. A BBS that runs its doors on a
pseudo-terminal (the host holds the master; the door gets the slave as its
standard streams and controlling terminal) puts the caller there, and still
writes a drop file naming COM1: that terminal is the caller's, so the caller
gets the door's screens and never the local screen, and the sysop's keys
(Alt-D's shell above all) typed by the caller are ordinary keys. A sysop at a
real terminal (tmux) with the caller on a serial port (a pseudo-terminal pair
standing in for it) keeps every sysop key."""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, Terminal, binary  # noqa: E402
from caller_stream import read_pty_until  # noqa: E402
from door32_socket_test import TelnetClient, inherited_socket  # noqa: E402

MENU = b"[Q]uit Lumadex ? "
# Only the sysop's screen shows these: the start-up summary, the status line,
# a terminal library taking over a screen.
LOCAL_ONLY = (b"Com port information", b"ADA LOVELACE", b"Lumadex - Node", b"F-OFF", b"\x1b[?1049h")


def door_sys(port):
    fields = [port, "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Ada Lovelace", "London", "555", "555",
              "pw", "100", "5", "01/01/90", "3600", "60", "GR"]
    return "\r\n".join(fields) + "\r\n"


def door32(comm_type, handle):
    return "\r\n".join([comm_type, handle, "38400", "Harbourmaster 3.20", "17", "Ada Lovelace", "ada",
                        "100", "60", "1", "1"]) + "\r\n"


class Node:
    """A node folder: the demo's art linked in, the kit settings, a drop file,
    and a COMSPEC that leaves a mark when a shell is started."""

    def __init__(self, settings, drop_name, drop):
        self.dir = tempfile.mkdtemp(prefix="luma-console-")
        demo = os.path.join(SOURCE, "demo")
        for name in ("ART", "LUMAHELP", "LUMAHELP.ANS"):
            os.symlink(os.path.join(demo, name), os.path.join(self.dir, name))
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("AREATABLE\n1 ART\\COLOR\n2 ART\\ASCII\nENDAREATABLE\n"
                    "DESCTABLE\n1 Colour\n2 Plain\nENDDESCTABLE\nCLOSINGSTRING Bye now\n\n")
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSPATH ./\nSTATUS ON\nFILTERALLOW\nIDLETIME 300\n" + settings)
        with open(os.path.join(self.dir, drop_name), "w") as f:
            f.write(drop)
        self.mark = os.path.join(self.dir, "shell-ran")
        self.comspec = os.path.join(self.dir, "shell.sh")
        with open(self.comspec, "w") as f:
            f.write("#!/bin/sh\necho ran > %s\n" % self.mark)
        os.chmod(self.comspec, 0o755)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class PtyCaller:
    """The host's side of the door's pseudo-terminal: what the caller reads
    and types."""

    def __init__(self, node, extra_env=None, stderr=None, pass_fds=()):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", COMSPEC=node.comspec, **(extra_env or {}))
        env.pop("LUMADEX_DISPLAY", None)

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.door = subprocess.Popen([binary("lumadex"), "1"], cwd=node.dir, stdin=slave, stdout=slave,
                                     stderr=slave if stderr is None else stderr, preexec_fn=own_terminal,
                                     env=env, pass_fds=pass_fds)
        os.close(slave)
        self.seen = b""

    def pump(self, seconds):
        r, _, _ = select.select([self.master], [], [], seconds)
        if r:
            try:
                self.seen += os.read(self.master, 65536)
            except OSError:
                time.sleep(seconds)  # the door has closed its side

    def read_until(self, needle, seconds=15):
        end = time.time() + seconds
        while time.time() < end:
            if needle in self.seen:
                return
            self.pump(0.1)
        raise AssertionError("never saw %r; got %r" % (needle, self.seen[-400:]))

    def send(self, data):
        os.write(self.master, data)

    def wait(self, seconds=15):
        end = time.time() + seconds
        while time.time() < end and self.door.poll() is None:
            self.pump(0.1)
        return self.door.wait(1)

    def close(self):
        if self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        os.close(self.master)


class CallerOnThePseudoTerminal(unittest.TestCase):
    def start(self, settings, drop_name, drop):
        self.node = Node(settings, drop_name, drop)
        self.addCleanup(self.node.close)
        self.caller = PtyCaller(self.node)
        self.addCleanup(self.caller.close)
        return self.caller

    def assert_no_local_screen(self):
        for text in LOCAL_ONLY:
            self.assertNotIn(text, self.caller.seen)

    def test_door_sys_naming_com1_without_comdevice(self):
        caller = self.start("BBSTYPE WC3.0\n", "DOOR.SYS", door_sys("COM1:"))
        caller.read_until(MENU)
        self.assertIn(b"\x1b[1;37m2\x1b[1;31m] \x1b[0;32mPlain", caller.seen)
        # Alt-D as a terminal sends it: ESC d. Two ordinary keys at the
        # prompt, echoed through its filter as ".d".
        caller.send(b"\x1bd")
        caller.read_until(MENU + b".d")
        caller.send(b"\x08\x08q\r")
        caller.read_until(b"Bye now")
        self.assertEqual(caller.wait(), 0)
        self.assertNotIn(b"Sysop dropping to Dos", caller.seen)
        self.assertFalse(os.path.exists(self.node.mark), "a shell was started for the caller")
        self.assert_no_local_screen()

    def test_door32_comm_type_2_without_a_socket(self):
        # Written for a caller on the pseudo-terminal: handle 0 (the terminal
        # itself) and -1 (no handle).
        for handle in ("0", "-1"):
            with self.subTest(handle=handle):
                caller = self.start("BBSTYPE DOOR32\n", "door32.sys", door32("2", handle))
                caller.read_until(MENU)
                caller.send(b"2\r")
                caller.read_until(b"DISC.ASC")
                caller.send(b"q")
                caller.read_until(MENU, 10)
                caller.send(b"q\r")
                caller.read_until(b"Bye now")
                self.assertEqual(caller.wait(), 0)
                for text in (b"not a socket", b"Somebody stole the Fossil"):
                    self.assertNotIn(text, caller.seen)
                self.assert_no_local_screen()


class HostsTerminalBesideTheCallersSocket(unittest.TestCase):
    """A BBS that hands the door the caller's socket (DOOR32.SYS comm type 2
    with its handle) and runs it on a pseudo-terminal of its own: the door
    takes that terminal for its console, so what reaches it acts as the
    sysop's keys. The shell is not among them unless SYSOPSHELL ON."""

    def run_door(self, settings, keys):
        node = Node("BBSTYPE DOOR32\n" + settings, "door32.sys", "")
        self.addCleanup(node.close)
        caller, bbs_side = inherited_socket(node.dir, "Ada Lovelace", "ada")
        self.addCleanup(caller.close)
        self.addCleanup(bbs_side.close)
        host = PtyCaller(node, pass_fds=[bbs_side.fileno()])
        self.addCleanup(host.close)
        client = TelnetClient(caller)
        client.wait_for(MENU, 15)
        host.read_until(b"Lumadex - Node")  # the door draws its console on the host's terminal
        host.send(keys)
        # Time for a shell to start and end, or for the key to be dropped.
        end = time.time() + 2
        while time.time() < end:
            host.pump(0.1)
            client.pump(0.05)
        caller.sendall(b"q\r")
        client.wait_for(b"Bye now")
        self.assertEqual(host.wait(), 0)
        return node, bytes(client.text)

    def test_alt_d_from_the_hosts_terminal_starts_no_shell(self):
        # Alt-D as terminals send it: ESC d, and ESC D with shift.
        for keys in (b"\x1bd", b"\x1bD"):
            with self.subTest(keys=keys):
                node, seen = self.run_door("", keys)
                self.assertFalse(os.path.exists(node.mark), "a shell ran for whatever typed on the host's terminal")
                self.assertNotIn(b"Sysop dropping to Dos", seen)

    def test_sysop_shell_on_gives_the_shell_there(self):
        node, seen = self.run_door("SYSOPSHELL ON\n", b"\x1bd")
        self.assertTrue(os.path.exists(node.mark), "the sysop's shell never ran")
        self.assertIn(b"Sysop dropping to Dos, please stand-by....", seen)


class SysopAtALocalTerminal(unittest.TestCase):
    """The door in tmux (the sysop's terminal), the caller on a serial port."""

    def setUp(self):
        self.master = None
        self.node = None
        self.sysop = None
        self.seen = b""

    def start(self, settings="SYSOPSHELL ON\n"):
        self.master, slave = os.openpty()
        port = os.ttyname(slave)
        os.close(slave)
        self.node = Node("BBSTYPE WC3.0\nCOMDEVICE %s\n" % port + settings, "DOOR.SYS", door_sys("COM1:"))
        self.sysop = Terminal(binary("lumadex") + " 1", self.node.dir, env={"COMSPEC": self.node.comspec})
        return self.sysop

    def tearDown(self):
        if self.sysop is not None:
            self.sysop.close()
        if self.master is not None:
            os.close(self.master)
        if self.node is not None:
            self.node.close()

    def caller_reads(self, needle, seconds=15):
        self.seen = read_pty_until(self.master, self.seen, needle, seconds)

    def test_every_sysop_key(self):
        t = self.start()
        self.caller_reads(MENU)
        t.wait_for("F-OFF")
        # Alt-H and Alt-I: the sysop's screens, the caller told to wait.
        t.send("M-h")
        t.wait_for("Lanthorn Help")
        self.caller_reads(b"Sysop using system, please stand-by....")
        t.type("x")
        t.wait_for("[Q]uit Lumadex ?")
        # Up twice and Down once: two minutes more; Alt-I shows the credit.
        t.send("Up")
        t.send("Up")
        t.send("Down")
        t.send("M-i")
        t.wait_for("Time-credit: 2")
        t.type("x")
        t.wait_for("[Q]uit Lumadex ?")
        # Alt-F: the filter indicator on the status line.
        t.send("M-f")
        t.wait_for("F-ON")
        # Alt-C: chat, both sides see the sysop's words.
        t.send("M-c")
        self.caller_reads(b"Chat mode enabled. ESC exits.")
        t.type("hello caller")
        self.caller_reads(b"hello caller")
        t.send("Escape")
        self.caller_reads(b"Chat mode disabled.")
        # Alt-D: the sysop's shell.
        t.send("M-d")
        self.caller_reads(b"Sysop dropping to Dos, please stand-by....")
        end = time.time() + 15
        while not os.path.exists(self.node.mark) and time.time() < end:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(self.node.mark), "the sysop's shell never ran")
        t.wait_for("[Q]uit Lumadex ?")
        os.write(self.master, b"q\r")
        self.caller_reads(b"Bye now")
        self.assertEqual(t.exit_code(), 0)

    def test_alt_d_without_sysop_shell_says_why_and_runs_nothing(self):
        t = self.start(settings="")
        self.caller_reads(MENU)
        t.wait_for("F-OFF")
        t.send("M-d")
        t.wait_for("Alt-D: no shell (SYSOPSHELL ON in Lanthorn.Ctl allows it)")
        # The notice goes after a few seconds; the caller's name is back.
        end = time.time() + 15
        while "SYSOPSHELL" in t.screen() and time.time() < end:
            time.sleep(0.1)
        self.assertNotIn("SYSOPSHELL", t.screen())
        self.assertIn("ADA LOVELACE", t.screen().splitlines()[-1])
        self.assertFalse(os.path.exists(self.node.mark), "a shell ran with SYSOPSHELL off")
        os.write(self.master, b"q\r")
        self.caller_reads(b"Bye now")
        self.assertNotIn(b"Sysop dropping to Dos", self.seen)
        self.assertEqual(t.exit_code(), 0)

    def hang_up_during(self, key, shown):
        """The caller hangs up while a sysop's screen waits for the sysop's
        key: the door ends then, with no key pressed."""
        t = self.start()
        self.caller_reads(MENU)
        t.wait_for("F-OFF")
        t.send(key)
        t.wait_for(shown)
        os.close(self.master)  # the line is gone
        self.master = None
        self.assertEqual(t.exit_code(timeout=15), 0)

    def test_hang_up_during_the_system_information(self):
        self.hang_up_during("M-i", "Current system information")

    def test_hang_up_during_the_help_screen(self):
        self.hang_up_during("M-h", "Lanthorn Help")


if __name__ == "__main__":
    unittest.main()
