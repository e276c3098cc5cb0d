"""A door with a remote caller for the benchmarks: the door in caller mode in
a real terminal (tmux) on a listen: line on 127.0.0.1, and a plain socket
client on the other end that reads everything and answers no negotiation."""
import os
import shlex
import shutil
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tmuxdrive import SOURCE, WELCOME_END, Terminal, binary, demo_names  # noqa: E402
from caller_stream import read_until  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
MENU = b"Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def door_sys(rate, minutes=60):
    fields = ["COM1:", str(rate), "8", "1", str(rate), "Y", "Y", "Y", "Y", "Bench Caller", "Here",
              "555-0100", "555-0101", "secret", "100", "5", "01/01/90", str(minutes * 60),
              str(minutes), "GR"]
    return "\r\n".join(fields) + "\r\n"


def cpu_seconds(pid):
    # schedstat's nanoseconds on the CPU, finer than stat's clock ticks
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        pass
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def write_calls(pid):
    with open("/proc/%d/io" % pid) as f:
        return int(dict(l.split(": ") for l in f.read().splitlines())["syscw"])


class RemoteDoor:
    """pictures: a list of (name, host path) makes the BBS one area of them
    (the door then opens its browser at once); headless runs the door with
    no local display (LUMADEX_DISPLAY=none), still inside tmux. Each door
    unpacks archives into a WORK folder of its own (several doors may run at
    once); node is its node number."""

    def __init__(self, rate=38400, settings="", pictures=None, headless=False, node=1):
        self.dir = tempfile.mkdtemp(prefix="luma-bench-")
        for name in demo_names():
            if name == "WORK":
                os.mkdir(os.path.join(self.dir, name))
            elif name != "Lanthorn.Ctl" and not (pictures and name == "Lumadex.ctl"):
                os.symlink(os.path.join(DEMO, name), os.path.join(self.dir, name))
        if pictures:
            area = os.path.join(self.dir, "AREA")
            os.mkdir(area)
            with open(os.path.join(area, "Files.BBS"), "wb") as f:
                for name, path in pictures:
                    # a copy: the door opens no link that leaves the area
                    shutil.copyfile(path, os.path.join(area, name))
                    f.write(b"%-12s %s\r\n" % (name.encode(), b"bench picture"))
            with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
                f.write("AREATABLE\n 1 AREA\nENDAREATABLE\nDESCTABLE\n1 Bench\nENDDESCTABLE\n")
        self.port = free_port()
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\n"
                    "IDLETIME 300\nCOMDEVICE listen:127.0.0.1:%d\n%s" % (self.port, settings))
        with open(os.path.join(self.dir, "DOOR.SYS"), "w") as f:
            f.write(door_sys(rate))
        pidfile = os.path.join(self.dir, "door.pid")
        env = {"LUMADEX_DISPLAY": "none"} if headless else None
        self.term = Terminal("sh -c %s" % shlex.quote("echo $$ > %s; exec %s %d" % (pidfile, binary("lumadex"), node)),
                             self.dir, env=env)
        if not headless:
            self.term.wait_for("Waiting for a telnet caller")
        end = time.monotonic() + 30
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.port))
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.05)
        with open(pidfile) as f:
            self.pid = int(f.read())
        self.received = bytearray()
        # The demo's welcome stays until a key (a BBS of its own pictures
        # has no welcome).
        if not pictures:
            self.read_until(WELCOME_END.encode())
            self.send(b"\r")

    def read_until(self, marker, timeout=60.0):
        return read_until(self.sock, self.received, marker, timeout)

    def send(self, text):
        self.sock.sendall(text)

    def close(self):
        try:
            self.sock.close()
        finally:
            self.term.close()
            shutil.rmtree(self.dir, ignore_errors=True)
