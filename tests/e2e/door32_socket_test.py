#!/usr/bin/env python3
"""The way today's Linux BBS packages run a door: the BBS accepts the telnet
caller, writes DOOR32.SYS with comm type 2 and the socket's handle, and
starts the door with that socket inherited. The door must speak telnet on
it, end cleanly, and leave the socket open for the BBS to go on with."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import SOURCE, binary  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


class TelnetClient:
    """The caller's end: answers nothing, keeps the text apart from commands."""

    def __init__(self, sock):
        self.sock = sock
        self.text = bytearray()
        self.commands = []
        self._pending = bytearray()

    def pump(self, seconds):
        end = time.time() + seconds
        self.sock.settimeout(0.05)
        while time.time() < end:
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                return False
            self._feed(data)
        return True

    def _feed(self, data):
        buf = self._pending + data
        i = 0
        while i < len(buf):
            b = buf[i]
            if b != IAC:
                self.text.append(b)
                i += 1
                continue
            if i + 1 >= len(buf):
                break
            cmd = buf[i + 1]
            if cmd == IAC:
                self.text.append(IAC)
                i += 2
            elif cmd in (DO, DONT, WILL, WONT):
                if i + 2 >= len(buf):
                    break
                self.commands.append((cmd, buf[i + 2]))
                i += 3
            else:
                self.commands.append((cmd, None))
                i += 2
        self._pending = bytearray(buf[i:])

    def wait_for(self, needle, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if needle in self.text:
                return
            if not self.pump(0.1):
                break
        raise AssertionError("never saw %r; got %r" % (needle, bytes(self.text[-300:])))


def inherited_socket(folder, name, alias):
    """A connected loopback pair as a BBS hands one to its door: the caller's
    end, the BBS's end, and a DOOR32.SYS in folder naming the BBS's end's
    descriptor (comm type 2, telnet) for a caller of that name."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    bbs_side, _ = listener.accept()
    listener.close()
    with open(os.path.join(folder, "door32.sys"), "w") as f:
        f.write("2\r\n%d\r\n38400\r\nTest BBS 1.0\r\n7\r\n%s\r\n%s\r\n"
                "50\r\n45\r\n1\r\n4\r\n" % (bbs_side.fileno(), name, alias))
    return caller, bbs_side


def view_first_picture(folder, listed, make_client, env=None, prompt_seconds=30):
    """A DOOR32.SYS door of node 4 in folder, on an inherited socket, with one
    area whose list shows `listed`: the caller (make_client(socket)) opens the
    first picture, returns from its end prompt and quits. Returns what the
    caller received from the Enter to the end prompt."""
    caller, bbs_side = inherited_socket(folder, "Ada Lovelace", "ada")
    fd = bbs_side.fileno()
    env = dict(os.environ, LUMADEX_DISPLAY="none", **(env or {}))
    door = subprocess.Popen([binary("lumadex"), "4"], cwd=folder, pass_fds=[fd],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=env)
    client = make_client(caller)
    try:
        # one area: the door opens its list at once
        client.wait_for(listed, 20)
        start = len(client.text)
        caller.sendall(b"\r")
        client.wait_for(b"Press <Enter> to continue", prompt_seconds)
        shown = bytes(client.text[start:])
        caller.sendall(b"\r")
        client.wait_for(listed, 20)
        caller.sendall(b"q")
        client.wait_for(b"Bye now", 20)
        code = door.wait(20)
        assert code == 0, (code, door.stderr.read().decode(errors="replace"))
    finally:
        if door.poll() is None:
            door.kill()
        door.stderr.close()
        caller.close()
        bbs_side.close()
    return shown


class Door32Socket(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-door32-")
        demo = os.path.join(SOURCE, "demo")
        for name in ("ART", "WELCOME", "WELCOME.ANS", "WELCOME.ASC", "LUMAHELP", "LUMAHELP.ANS"):
            os.symlink(os.path.join(demo, name), os.path.join(self.dir, name))
        with open(os.path.join(demo, "Lumadex.ctl")) as f:
            ctl = f.read()
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write(ctl.replace("ARCHIVEDIR WORK", "ARCHIVEDIR " + os.path.join(self.dir, "WORK")))
        os.mkdir(os.path.join(self.dir, "WORK"))
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("BBSTYPE DOOR32\nBBSPATH %s/\n" % self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_inherited_telnet_socket(self):
        caller, bbs_side = inherited_socket(self.dir, "Grace Hopper", "grace")
        fd = bbs_side.fileno()
        door = subprocess.Popen([binary("lumadex"), "4"], cwd=self.dir, pass_fds=[fd],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=dict(os.environ, LUMADEX_DISPLAY="none"))
        client = TelnetClient(caller)
        try:
            # the welcome stays until a key
            client.wait_for(b"Pick an area, page through its list")
            caller.sendall(b"\r")
            client.wait_for(b"[Q]uit Lumadex ? ")
            # the door offers echo and suppress-go-ahead, so the client's
            # own echo goes off and keys come one at a time
            self.assertIn((WILL, 1), client.commands)
            self.assertIn((WILL, 3), client.commands)
            self.assertIn(b"Select desired picture area or Q to quit\r\n", client.text)
            self.assertIn(b"[\x1b[1;37m1\x1b[1;31m] \x1b[0;32mColour pictures", client.text)
            # a client's negotiation never reaches the door as a key
            caller.sendall(bytes([IAC, WILL, 31, IAC, WILL, 24]) + b"q\r")
            client.wait_for(b"Thanks for looking around the demo gallery!")
            self.assertEqual(door.wait(10), 0)
            self.assertEqual(door.stdout.read(), b"")  # nothing but the caller's bytes, and those on the socket
            # With no terminal the sysop's last local screen goes to standard
            # error, the BBS's log.
            self.assertIn("Thanks for looking around the demo gallery!", door.stderr.read().decode())
            # the door asks the client for its terminal type and window size
            self.assertIn((DO, 24), client.commands)
            self.assertIn((DO, 31), client.commands)
            # The socket is the BBS's again: still open, both ways.
            bbs_side.sendall(b"back at the BBS")
            client.wait_for(b"back at the BBS")
            caller.sendall(b"hello BBS")
            bbs_side.settimeout(5)
            self.assertEqual(bbs_side.recv(100), b"hello BBS")
        finally:
            if door.poll() is None:
                door.kill()
            door.stdout.close()
            door.stderr.close()
            caller.close()
            bbs_side.close()


if __name__ == "__main__":
    unittest.main()
