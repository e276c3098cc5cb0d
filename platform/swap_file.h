// The swap file as DOS handled it: created hidden and system, kept open,
// written and read from its start, deleted with its attributes cleared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// Creates hostPath for reading and writing (an existing file is truncated;
// only the door's own regular file is, see OpenOwnFile: -1 for a link or
// anything else planted at the name), readable by its owner only, not inherited by children, and marked hidden
// and system for the DOS resolver where the file system keeps the mark. The
// file is locked while the handle is open: -1 when another process holds
// it, as when it cannot be created.
int SwapFileCreate(const std::string& hostPath);

// Puts the file position at the start. False on failure.
bool SwapFileRewind(int handle);

// Writes / reads up to bytes at the position; the count moved, or -1 on an
// error. A read gives fewer only at the end of the file.
int64_t SwapFileWrite(int handle, const void* data, size_t bytes);
int64_t SwapFileRead(int handle, void* data, size_t bytes);

// Cuts the file to bytes, so it holds one image and no tail of a larger one.
bool SwapFileTrim(int handle, uint64_t bytes);

// Closes the handle, clears the DOS attributes and deletes the file.
// Errors are ignored.
void SwapFileRemove(int handle, const std::string& hostPath);

}  // namespace plat
