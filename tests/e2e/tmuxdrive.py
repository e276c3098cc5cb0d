"""Drives a program in a real terminal: a detached tmux session of 80x25."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

# The panes draw CP437 art as Unicode glyphs: the terminals must speak UTF-8
# whatever locale the test run has.
for _name in ("LANG", "LC_ALL", "LC_CTYPE"):
    _value = os.environ.get(_name)
    if (_name == "LANG" or _value) and not (_value or "").lower().endswith(("utf-8", "utf8")):
        os.environ[_name] = "C.UTF-8"

# The last line of the demo's welcome screen, which stays until a key.
WELCOME_END = "Pick an area, page through its list"

SOURCE = os.environ.get("LUMA_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("LUMA_BUILD_DIR", os.path.join(SOURCE, "build"))


def binary(name):
    return os.path.join(BUILD, name)


# What a door running in a folder keeps there while it runs: its node's lock
# and unpack batch file. Tests in demo/ itself run doors there while other
# tests make node folders of it.
_DOOR_RUN_FILE = re.compile(r"LUMADEX[0-9]+\.LCK|\$\$LUMA.*\.BAT", re.IGNORECASE)


def demo_names(demo=None):
    """The demo BBS's own files and folders: demo/ as committed, without the
    files of a door that runs in it at this moment."""
    demo = demo or os.path.join(SOURCE, "demo")
    return sorted(n for n in os.listdir(demo) if not _DOOR_RUN_FILE.fullmatch(n))


def ignore_door_run_files(folder, names):
    """For shutil.copytree: leaves out a running door's own files."""
    return [n for n in names if _DOOR_RUN_FILE.fullmatch(n)]


END_PROMPT = "Press <Enter> to continue"


def caller_rows(screen, count=24):
    """A telnet caller's rows as the sysop's window has them: the end prompt
    of a picture stands on the caller's row 25, below the picture, where the
    sysop's window (one row shorter, for the status line) has it on row 24;
    the caller's row 24 then stands under the sysop's status line."""
    lines = screen.split("\n")
    lines += [""] * (25 - len(lines))
    lines = [line.rstrip() for line in lines[:25]]
    if lines[24].startswith(END_PROMPT):
        lines = lines[:23] + [lines[24]]
    return lines[:count]


class Terminal:
    def __init__(self, command, cwd, env=None, width=80, height=25):
        self.tmp = tempfile.mkdtemp(prefix="luma-tmux-")
        # Each terminal is its own tmux server on a socket in its own folder:
        # no name shared with another terminal, another test run or a tmux
        # the machine already runs, and none left behind in /tmp.
        self.socket = os.path.join(self.tmp, "tmux")
        self.status = os.path.join(self.tmp, "status")
        envs = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        # The shell stays after the program so its last screen can be read.
        script = "cd %s && env %s %s; echo $? > %s; sleep 600" % (
            shlex.quote(cwd), envs, command, shlex.quote(self.status))
        # No tmux configuration of the user's or the machine's (-f /dev/null):
        # a status bar, a border or other keys there would change the screen.
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", "new-session", "-d", "-s", "t",
                        "-x", str(width), "-y", str(height), "sh", "-c", script], check=True,
                       env=dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))

    def tmux(self, *args):
        """The command line of a tmux command to this terminal's server."""
        return ["tmux", "-S", self.socket] + list(args)

    def screen(self):
        out = subprocess.run(self.tmux("capture-pane", "-p", "-t", "t"),
                             capture_output=True, text=True)
        return out.stdout

    def colours(self):
        """The pane with its escape sequences (-e), to look at colours."""
        out = subprocess.run(self.tmux("capture-pane", "-p", "-e", "-t", "t"),
                             capture_output=True, text=True)
        return out.stdout

    def send(self, *keys):
        subprocess.run(self.tmux("send-keys", "-t", "t", *keys), check=True)

    def type(self, text):
        subprocess.run(self.tmux("send-keys", "-t", "t", "-l", text), check=True)

    def wait_for(self, text, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            s = self.screen()
            if text in s:
                return s
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %r; screen:\n%s" % (text, self.screen()))

    def wait_for_all(self, texts, timeout=10.0):
        """The first screen that shows every one of texts: a screen drawn in
        parts (a message, then its prompt) is read once it is whole."""
        return self.wait_until(lambda s: all(text in s for text in texts), timeout, "all of %r" % (list(texts),))

    def wait_until(self, test, timeout=10.0, what="the screen"):
        """The first screen for which test(screen) holds."""
        end = time.time() + timeout
        while time.time() < end:
            s = self.screen()
            if test(s):
                return s
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.screen()))

    def past_welcome(self, timeout=30.0):
        """The demo's welcome screen waits for a key: once it is all shown,
        Enter goes on to the area list."""
        self.wait_for(WELCOME_END, timeout)
        self.send("Enter")

    def log_in(self, name="Ada Lovelace", welcome=True):
        """A local session's start: the caller's name at its prompt, then,
        where the BBS has one, past the welcome screen."""
        self.wait_for("Please enter your full name:")
        self.type(name)
        self.send("Enter")
        if welcome:
            self.past_welcome()

    def exit_code(self, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(self.status):
                with open(self.status) as f:
                    data = f.read().strip()
                if data:
                    return int(data)
            time.sleep(0.05)
        raise AssertionError("program did not end; screen:\n%s" % self.screen())

    def program_pid(self, timeout=5.0):
        """The pid of the program this terminal runs (the pane shell's child)."""
        end = time.time() + timeout
        while time.time() < end:
            shell = subprocess.run(self.tmux("display", "-p", "-t", "t", "#{pane_pid}"),
                                   capture_output=True, text=True).stdout.strip()
            kids = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
            if kids:
                return int(kids[0])
            time.sleep(0.05)
        raise AssertionError("no program runs in the terminal")

    def pid_of(self, name):
        out = subprocess.run(["pgrep", "-n", "-f", name], capture_output=True, text=True)
        return int(out.stdout.split()[0]) if out.stdout.strip() else None

    def close(self):
        subprocess.run(self.tmux("kill-server"), capture_output=True)
        shutil.rmtree(self.tmp, ignore_errors=True)
