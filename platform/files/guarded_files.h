// Files in folders that callers can fill (an area, the work folder an
// archive is unpacked into): read only when they are regular files that
// really lie in their folder, never blocking; created only where nothing
// stands yet, never through a link.
#pragma once
#include <cstdio>
#include <string>

namespace plat {

enum class Confine {
  kNone,    // a file the sysop named: any regular file, wherever it is
  kFolder,  // must resolve to a place inside the folder its name is in
};

// Opens hostPath for reading; nullptr with errno set when it cannot be
// opened. Only a regular file opens (a folder gives EISDIR, a FIFO, a device
// or a socket EINVAL), and the open never waits on a FIFO or a device. With
// Confine::kFolder a name that resolves, through a symbolic link anywhere on
// its way, to a place outside the folder the name is in gives ELOOP. What is
// checked is the file that was opened, not the name a moment before.
std::FILE* OpenRegularForReading(const std::string& hostPath, Confine confine);

// The size of an open regular file, as it was when asked.
long long OpenFileSize(std::FILE* file);

// Creates hostPath for writing; nullptr with errno set (EEXIST) when
// anything at all answers to that name already, a dangling symbolic link
// included, so a write can never land elsewhere through a link.
std::FILE* CreateNewFile(const std::string& hostPath);

// Opens hostPath for reading and writing, making it (with mode) where
// nothing stands: the door's own files in its folder (the unpack batch
// file, the swap file), which the door rewrites each time. What already
// stands at the name is taken only when it is a regular file of the door's
// user with no other name: -1 with errno set for a symbolic link (ELOOP,
// never followed), a FIFO, a device or a socket (EINVAL, never waited on),
// another user's file (EPERM) or a hard link to a file elsewhere (EMLINK),
// so that rewriting the file can never cut or fill a file of another name.
// Nothing is truncated here; the descriptor is not inherited by children.
int OpenOwnFile(const std::string& hostPath, unsigned mode);

// OpenOwnFile for writing from the start: the file is emptied and given
// to a stream; nullptr with errno set when it cannot be had.
std::FILE* RewriteOwnFile(const std::string& hostPath);

// True when hostPath itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const std::string& hostPath);

}  // namespace plat
