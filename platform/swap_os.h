// The operating-system pieces the swapping launcher needs: free disk space,
// giving memory pages back to the system and taking them again, DOS
// attributes on the swap file, and the stop at once that skips everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// Bytes an unprivileged writer can still put on the file system where the
// file hostPath is or would be created (blocks available to non-root ×
// fragment size, asked of the file's folder); -1 when that folder does not
// exist (DOS: an invalid drive) or the file system cannot be asked.
int64_t FreeDiskBytes(const std::string& hostPath);

// Gives the pages of [base, base + bytes) back to the system and makes them
// unreachable until ReclaimPages, so a stray touch faults instead of reading
// zeros. base is page aligned; bytes is rounded up to whole pages. False when
// the system refuses; the range is then reachable again, contents unchanged.
bool ReleasePages(void* base, size_t bytes);

// Makes [base, base + bytes) reachable again (fresh pages read as zero).
// False when the system refuses.
bool ReclaimPages(void* base, size_t bytes);

// True when no page of [base, base + bytes) is in memory (mincore).
bool PagesGone(const void* base, size_t bytes);

// Sets the file's DOS attribute bits (DosAttr) where the DOS resolver reads
// them: the user.DOSATTRIB extended attribute; 0 removes it. False when the
// file system keeps no such attribute.
bool SetDosAttributes(const std::string& hostPath, uint8_t attr);

// Ends the process at once with code: no exit chain, no atexit handlers, no
// stream buffers flushed. One line "lumadex: REASON" goes to standard error
// first (written directly, nothing allocated).
[[noreturn]] void StopAtOnce(int code, const char* reason);

}  // namespace plat
