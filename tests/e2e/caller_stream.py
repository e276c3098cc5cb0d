"""The caller's end of a socket or a serial port to the door: reading until a marker comes."""
import os
import select
import socket
import time


def read_until(sock, received, marker, timeout):
    """Reads from sock into received (a bytearray) until marker arrives after
    what received held at the call; returns the bytes read in this call. Only
    the new bytes are searched, so a megabyte is not searched again at every
    piece that arrives."""
    start = len(received)
    end = time.monotonic() + timeout
    sock.settimeout(0.5)
    seen = start
    while received.find(marker, max(start, seen - len(marker))) < 0:
        seen = len(received)
        if time.monotonic() > end:
            raise AssertionError("no %r from the door" % marker)
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        if not data:
            raise AssertionError("the door hung up before %r" % marker)
        received += data
    return bytes(received[start:])


def read_until_all(sock, received, markers, timeout):
    """Like read_until, until every one of markers has arrived after what
    received held at the call: a screen the door sends in parts (a page's
    title and legend, then its entries) is read whole. For screens, not
    megabytes: the new bytes are searched again at every piece."""
    start = len(received)
    end = time.monotonic() + timeout
    sock.settimeout(0.5)
    while True:
        got = bytes(received[start:])
        missing = [m for m in markers if m not in got]
        if not missing:
            return got
        if time.monotonic() > end:
            raise AssertionError("no %r from the door" % missing)
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        if not data:
            raise AssertionError("the door hung up before %r" % missing)
        received += data


def read_pty_until(master, seen, needle, seconds):
    """Reads the master side of a pseudo-terminal standing in for the
    caller's serial port into seen (bytes) until needle is among it; returns
    seen. A port nobody has open (yet, or any more) is waited for."""
    end = time.time() + seconds
    while time.time() < end:
        if needle in seen:
            return seen
        r, _, _ = select.select([master], [], [], 0.1)
        if r:
            try:
                seen += os.read(master, 65536)
            except OSError:
                time.sleep(0.05)
    raise AssertionError("the caller never saw %r; got %r" % (needle, seen[-400:]))
