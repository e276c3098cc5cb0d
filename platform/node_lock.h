// One door per node number in a folder: several nodes may run from one door
// folder, each with files of its own there (the unpack batch file, the swap
// file, the work folder below ARCHIVEDIR), and the node's number is what
// keeps them apart. A door holds an exclusive lock on the node's lock file,
// LUMADEXn.LCK in the current folder, until it ends; the file goes with the
// lock. A file left by a door that was killed holds nothing: only the lock
// counts, and the next door of that node takes it over.
#pragma once
#include <string>

namespace plat {

// The lock file of node `node` in the current folder (LUMADEX1.LCK).
std::string NodeLockName(int node);

// Takes node `node`'s lock. False when another process holds it ("Another
// Lumadex is running as node N in FOLDER"), or when the lock cannot be taken
// (the reason, with the file, in error). A door holds one node at a time: a
// second call for the node it holds is true, for another node false. The
// lock is never handed to child programs.
bool LockNode(int node, std::string& error);

// Takes the lock of the lowest node number from first to last that no other
// door of this folder holds, and returns it; -1 when every one is held ("All
// nodes 1 to N are in use in FOLDER") or a lock cannot be taken (the reason
// in error).
int LockFreeNode(int first, int last, std::string& error);

// Notes in the held lock file which line the door's caller is on (the
// line's descriptor, fd), for a second door of the node to look at.
// Nothing when no lock is held or the file cannot be written.
void NoteNodeLine(int fd);

// True when the door that holds node `node`'s lock noted the very line fd
// is on (a second door handed the same connection or terminal): nothing of
// that door may go there.
bool NodeLineIs(int node, int fd);

// Gives the lock up and removes its file (at program end; the end of the
// process gives the lock up too, and leaves the file).
void UnlockNode();

}  // namespace plat
