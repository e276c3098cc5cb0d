"""A BBS node for the end-to-end tests: a copy of demo/ in a temporary folder
(archives are unpacked into its own WORK), a DOOR.SYS for the caller, and the
kit settings for a caller who telnets in on a listen: line on 127.0.0.1."""
import os
import shutil
import tempfile

from tmuxdrive import SOURCE, demo_names
from loopback_port import free_port

DEMO = os.path.join(SOURCE, "demo")
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"
END_PROMPT = "Press <Enter> to continue"
PASSWORD = "Sesame0pen"


def spy_socket(runtime, folder, node=1):
    """Where the door of node in folder publishes its console for the spy,
    given the door's XDG_RUNTIME_DIR: named for the node and the folder."""
    st = os.stat(folder)
    return os.path.join(runtime, "lumadex", "node%d-%x-%x.sock" % (node, st.st_dev, st.st_ino))


def door_sys(name, rate=38400, minutes=60):
    fields = ["COM1:", str(rate), "8", "1", str(rate), "Y", "Y", "Y", "Y", name, "London",
              "555-0100", "555-0101", PASSWORD, "100", "5", "01/01/90", str(minutes * 60),
              str(minutes), "GR"]
    return "\r\n".join(fields) + "\r\n"


class NodeBbs:
    def __init__(self, caller="Ada Lovelace", settings="", door_settings=""):
        self.dir = tempfile.mkdtemp(prefix="luma-node-")
        for name in demo_names():
            src = os.path.join(DEMO, name)
            if name == "WORK":
                continue
            if os.path.isdir(src):
                shutil.copytree(src, self.path(name))
            else:
                shutil.copy(src, self.dir)
        os.mkdir(self.path("WORK"))
        self.port = free_port()
        with open(self.path("Lanthorn.Ctl"), "w") as f:
            f.write("SYSOPFIRST Demo\nSYSOPLAST Sysop\nBBSNAME The Lumadex Demo BBS\n"
                    "BBSTYPE WC3.0\nBBSPATH ./\nSTATUS ON\nIDLETIME 300\nCHARSET UTF8\n"
                    "COMDEVICE listen:127.0.0.1:%d\n%s" % (self.port, settings))
        with open(self.path("Lumadex.ctl"), "a") as f:
            f.write(door_settings)
        with open(self.path("DOOR.SYS"), "w") as f:
            f.write(door_sys(caller))

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def telnet(self):
        return "telnet 127.0.0.1 %d" % self.port

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)
