"""What a caller waits for a picture: from the key that opens it to its last
byte and to its end prompt, and the door's CPU for the view, against
sendfile() of the very bytes the door sent for that view, answering a key
on the same kind of socket (loopback TCP) in the same run.

Used by bench/run; on its own:

  bench/picture_wait.py [--views 9] [--skip-build]
"""
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

# The browser waits this long after each key before it acts on it.
KEY_DELAY = 0.010

# The end prompt: the door's colours and place for it, then its text.
PROMPT = re.compile(rb"(?:\x1b\[[0-9;]*[mfH]){1,3}Press <Enter> to continue")
END = b"to continue"
LEGEND = b"=Slide Show"


def process_cpu(pid):
    """CPU seconds of every thread of the process, from schedstat (finer than
    clock ticks)."""
    total = 0
    tasks = "/proc/%d/task" % pid
    for tid in os.listdir(tasks):
        try:
            with open(os.path.join(tasks, tid, "schedstat")) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that just ended
    return total / 1e9


class Stream:
    """The caller's end of a connection, read the same light way for the
    baseline and for the door (the reader must not be what limits either):
    each read goes straight into one buffer, and the time each read came is
    kept. The buffer is made for the whole view and its pages touched before
    the key: neither reader grows it or takes its first page faults while
    the bytes come."""

    def __init__(self, sock, capacity=1 << 20):
        self.sock = sock
        self.buf = bytearray(capacity)
        self.buf[::4096] = bytes(len(range(0, capacity, 4096)))
        self.n = 0
        self.arrivals = []  # (bytes received by then, when)

    def read(self):
        """One read; 0 when the peer closed."""
        if len(self.buf) - self.n < 65536:
            self.buf.extend(bytearray(len(self.buf)))
        k = self.sock.recv_into(memoryview(self.buf)[self.n:], 65536)
        self.n += k
        self.arrivals.append((self.n, time.monotonic()))
        return k

    def read_to(self, count, timeout=60):
        end = time.monotonic() + timeout
        while self.n < count:
            if time.monotonic() > end:
                raise AssertionError("%d of %d bytes came" % (self.n, count))
            if not self.read():
                raise AssertionError("the peer hung up after %d of %d bytes" % (self.n, count))

    def find(self, marker, start=0):
        """Reads until marker stands at or after start; its index."""
        seen = start
        while True:
            at = self.buf.find(marker, max(start, seen - len(marker)), self.n)
            if at >= 0:
                return at
            seen = self.n
            if not self.read():
                raise AssertionError("the peer hung up before %r" % marker)

    def came(self, index):
        """When the byte at index came."""
        return next(t for n, t in self.arrivals if n > index)


# A process that answers each byte it reads with sendfile() of one file:
# what the caller would wait with nothing between the key and the kernel.
SERVER = r"""
import os, socket, sys
path = sys.argv[1]
size = os.path.getsize(path)
lsock = socket.socket()
lsock.bind(("127.0.0.1", 0))
lsock.listen(1)
print(lsock.getsockname()[1], flush=True)
conn, _ = lsock.accept()
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
fd = os.open(path, os.O_RDONLY)
while conn.recv(1):
    sent = 0
    while sent < size:
        sent += os.sendfile(conn.fileno(), fd, sent, size - sent)
"""


class Waits:
    """Seconds from the key to the first byte, to the last byte, to the end,
    and CPU seconds of the sender, one entry per view."""

    def __init__(self):
        self.first, self.last, self.end, self.cpu = [], [], [], []

    def add(self, last, end, cpu, first=None):
        self.first.append(first)
        self.last.append(last)
        self.end.append(end)
        self.cpu.append(cpu)

    def median(self, what):
        return statistics.median(getattr(self, what))


def sendfile_waits(data, views):
    """The same bytes sent by sendfile() in answer to a key, views times on
    one connection (the first, on a fresh connection, not counted)."""
    with tempfile.NamedTemporaryFile(prefix="luma-sendfile-", delete=False) as f:
        f.write(data)
        path = f.name
    proc = subprocess.Popen([sys.executable, "-c", SERVER, path], stdout=subprocess.PIPE, text=True)
    waits = Waits()
    try:
        port = int(proc.stdout.readline())
        with socket.create_connection(("127.0.0.1", port)) as sock:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for i in range(views + 1):
                stream = Stream(sock, capacity=max(1 << 20, 2 * len(data)))
                time.sleep(0.05)
                cpu0 = process_cpu(proc.pid)
                t0 = time.monotonic()
                sock.send(b"\r")
                stream.read_to(len(data))
                t = stream.came(len(data) - 1) - t0
                time.sleep(0.03)
                if i:
                    waits.add(t, t, process_cpu(proc.pid) - cpu0)
    finally:
        proc.kill()
        proc.wait()
        os.unlink(path)
    return waits


def view_capacity(path):
    """The caller's buffer for a view of the picture at path: room for it
    twice, as the baseline's has for its bytes."""
    return max(1 << 20, 2 * os.path.getsize(path))


def door_view(door, capacity=1 << 20):
    """One view of the picture the browser's bar stands on: Enter, the
    picture, its end prompt. Returns (key to the picture's last byte, key to
    the prompt's last byte, the door's CPU seconds, the bytes of the view,
    key to the view's first byte)."""
    stream = Stream(door.sock, capacity)
    time.sleep(0.05)
    cpu0 = process_cpu(door.pid)
    t0 = time.monotonic()
    door.send(b"\r")
    start = stream.find(b"\x1b[2J")
    at = stream.find(END, start)
    prompt = PROMPT.search(stream.buf, max(start, at - 80), stream.n)
    last = (prompt.start() if prompt else at) - 1
    key_to_last = stream.came(last) - t0
    key_to_end = stream.came(at + len(END) - 1) - t0
    key_to_first = stream.came(0) - t0
    time.sleep(0.03)  # the door is waiting for a key by now: idle
    cpu = process_cpu(door.pid) - cpu0
    data = bytes(stream.buf[start:at + len(END)])
    door.send(b"\r")
    door.read_until(LEGEND)
    return key_to_last, key_to_end, cpu, data, key_to_first


def door_waits(path, views, headless):
    """views views of one picture in one session (one more first, not
    counted: the first view on a fresh connection), and the bytes of the
    last view."""
    from remote_door import RemoteDoor
    door = RemoteDoor(rate=38400, settings="EMULATEBAUD 0\n", pictures=[(os.path.basename(path), path)],
                      headless=headless)
    waits = Waits()
    data = b""
    try:
        door.read_until(LEGEND)
        for i in range(views + 1):
            last, end, cpu, data, first = door_view(door, view_capacity(path))
            if i:
                waits.add(last, end, cpu, first)
    finally:
        door.close()
    return waits, data


def big_picture(source, copies, folder):
    """A long picture made of copies of a real one (in a temporary folder)."""
    path = os.path.join(folder, "BIG%d.ANS" % copies)
    with open(source, "rb") as f:
        data = f.read()
    if data[-128:-121] == b"SAUCE00":
        data = data[:-128]
    with open(path, "wb") as f:
        for _ in range(copies):
            f.write(data)
    return path


def main():
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--views", type=int, default=9)
    ap.add_argument("--picture", action="append")
    args = ap.parse_args()
    for path in args.picture:
        for headless in (True, False):
            door, data = door_waits(path, args.views, headless)
            base = sendfile_waits(data, args.views)
            print("%s %s: key->first at the earliest %.2f ms, key->last %.2f ms, key->end %.2f ms, cpu %.3f ms; "
                  "sendfile %.3f ms cpu %.3f ms" % (
                os.path.basename(path), "headless" if headless else "tmux", min(door.first) * 1e3,
                door.median("last") * 1e3,
                door.median("end") * 1e3, door.median("cpu") * 1e3, base.median("last") * 1e3,
                base.median("cpu") * 1e3))


if __name__ == "__main__":
    main()
