// The swapping launcher: runs a child program with the door's memory image
// out of memory. The image is the door's arena (its long-lived data) up to
// the arena's top at each run; it goes to expanded memory when the driver
// has pages for the arena's whole capacity, else to the swap file, and the
// arena's pages go back to the system while the child runs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/arena.h"
#include "platform/files/exit_chain.h"

// The launcher's state between SwapInit and SwapShutdown.
struct SwapState {
  int64_t SwapBytes = 0;      // swap space set up: the region's capacity
  bool EmsActive = false;     // the image goes to expanded memory
  bool FileActive = false;    // the image goes to the swap file
  uint16_t EmsHandle = 0;
  uint8_t* EmsFrame = nullptr;
  int SwapFileHandle = -1;    // open from SwapInit to SwapShutdown
  std::string SwapFilePath;   // the name as given, at most 79 characters
  std::string SwapFileHost;   // where that name resolved on the host
  plat::Arena* Region = nullptr;
  plat::ExitProc PreviousExitHandler = nullptr;
};

// Read-only view of the state, for the door's checks and for tests.
const SwapState& SwapCurrentState();

// Sets up the swap space for the whole run over region and installs
// SwapExitHandler in the exit chain (once, even when the result is false).
// True when expanded memory or the swap file is ready. Expanded memory is
// tried first; the swap file is created only when the disk that would hold
// it has more free space than the region's capacity. False, changing
// nothing, when the launcher is already set up.
bool SwapInit(plat::Arena& region, const std::string& swapFileName);

// The same over the door's arena.
bool SwapInit(const std::string& swapFileName);

// Runs programPath with commandLine (cut to 126 characters; the path to 63)
// with the region's image out of memory.
//   0  the child was loaded and has ended (its exit code is not collected);
//   1  nothing was run: the image could not be saved, the pages could not
//      be given back, or SwapInit never succeeded;
//   else the DOS error of the program start (2 file not found, 8 not enough
//      memory ...): nothing was run.
// The region is as it was whenever SwapExec returns. When the image cannot
// be brought back the process ends at once, without the exit chain: 255 the
// pages cannot be taken back, 253 an expanded-memory page cannot be mapped
// (or its contents came back wrong), 254 the swap file cannot be rewound or
// read back in full (or its contents came back wrong).
uint16_t SwapExec(const std::string& programPath, const std::string& commandLine);

// How the child of the last SwapExec that returned 0 ended: its exit code,
// or the signal that killed it (the door's DOS side never looks at it; the
// unpack does).
int SwapLastExitCode();
int SwapLastSignal();

// Gives the expanded-memory pages back, or closes and deletes the swap file.
// Any number of calls; with nothing active it does nothing.
void SwapShutdown();

// Program-end handler: puts PreviousExitHandler back, then SwapShutdown.
void SwapExitHandler();

// The operating-system steps SwapInit and SwapExec take, replaceable so
// tests can make one of them fail. They start as the platform's own.
struct SwapOsHooks {
  int64_t (*FreeDiskBytes)(const std::string& hostPath);
  bool (*ReleasePages)(void* base, size_t bytes);
  bool (*ReclaimPages)(void* base, size_t bytes);
};
extern SwapOsHooks SwapOs;
