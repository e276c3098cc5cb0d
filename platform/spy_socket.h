// Where a door publishes its local console for the sysop's spy, and the
// access checks of both ends. The place is a folder only the door's user
// can reach: $XDG_RUNTIME_DIR/lumadex, or /tmp/lumadex-UID when there is no
// runtime folder. In it the socket (mode 0600) is named for the node and
// for the node folder the door runs in, so that two installations of one
// user (a test BBS beside the live one, each with a node 1) never share
// one: nodeN-DEV-INO.sock, the folder's device and inode in hex.
// Sockets are SOCK_SEQPACKET: every message (a frame, some keys) arrives
// whole or not at all.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// The spy folder's path (not created).
std::string SpyFolderPath();

// Makes sure the spy folder exists, is a real folder (no symbolic link),
// belongs to this user and no one else may enter it (mode 0700); creates it
// so. False with the reason when it is not so.
bool EnsureSpyFolder(const std::string& folder, std::string& error);

// The socket's name for node N of the node folder with this device and
// inode.
std::string SpySocketName(int node, uint64_t device, uint64_t inode);

// Node N's socket in the spy folder for the door of the current folder;
// empty, with the reason, when the current folder cannot be looked at.
std::string SpySocketPath(int node, std::string& error);

// Listens on path (mode 0600, non-blocking, close-on-exec); a socket left
// there by a door that died is replaced, one that a running door answers
// is not. Returns the descriptor, or -1 with the reason.
int ListenSpySocket(const std::string& path, std::string& error);

// Connects to the door's socket at path; -1 with the reason.
int ConnectSpySocket(const std::string& path, std::string& error);

// The spy's way in: connects to the door at path only when the folder it
// lies in is a real folder (not a link) of owner's that no one else may
// write, the socket is owner's and no one else may write it, and the
// process listening on it runs as owner. owner -1 stands for the folder's
// owner (a socket the sysop named by its path); a folder named
// lumadex-UID must then belong to that UID. -1 with the reason; refused
// tells a check that failed from a socket where no door listens.
int ConnectToDoor(const std::string& path, int owner, std::string& error, bool& refused);

// The door's check of a spy: the process at the other end of a connected
// Unix socket runs as this user (or as root).
bool PeerIsOwnUser(int fd);

// The user and process at the other end of a connected Unix socket; false
// when the system does not say.
bool PeerCredentials(int fd, int& uid, int& pid);

}  // namespace plat
