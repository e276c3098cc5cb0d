// Looking inside an archive: the door writes a four-line batch file, the
// command interpreter runs it (unpack into ArchiveDir, then lumalist), and
// the unpacked files are browsed as a temporary area. Also the door's two
// other users of the launcher.
#pragma once

struct BrowseContext;
struct FileEntry;

// The browser's Enter on an archive. Returns when the caller has left the
// contents or a message has been shown; sets context.Leave when the area's
// own list could not be read again. Returns true when the contents were
// browsed.
bool ViewArchive(BrowseContext& context, FileEntry& entry);

// OnSysopShell while swapping is on: COMSPEC through the launcher.
void SwappedSysopShell();

// Installs ReleaseSwapOnExit in front of the exit chain.
void InstallReleaseSwapOnExit();
// The door's exit handler: the swap space goes before the kit's handlers run.
void ReleaseSwapOnExit();
