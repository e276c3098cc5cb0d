"""A port on 127.0.0.1 for a door to listen on, held until the test run ends."""
import socket

# The sockets that hold the ports given out: bound, never listening.
_held = []


def free_port():
    """A port nobody else is given while the test runs. A port found free
    and let go at once could be taken before the door binds it: by another
    test's search, or as the local end of any outgoing connection. This one
    stays bound here, with SO_REUSEADDR and without listening, which keeps
    it from both; the door binds it with SO_REUSEADDR too and listens."""
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    _held.append(s)
    return s.getsockname()[1]
