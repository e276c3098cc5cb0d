#include "launcher/swap.h"

#include "launcher/resident_block.h"
#include "launcher/swap_image.h"
#include "platform/files/dos_files.h"
#include "platform/ems.h"
#include "platform/exec.h"
#include "platform/swap_file.h"
#include "platform/swap_os.h"

SwapOsHooks SwapOs = {plat::FreeDiskBytes, plat::ReleasePages, plat::ReclaimPages};

namespace {

constexpr size_t kSwapPathChars = 79;  // 80 with the NUL of the DOS calls

SwapState state;
bool handlerInChain = false;
// Outside the region: it is written while the image is out.
int lastExitCode = 0;
int lastSignal = 0;

void InstallExitHandler() {
  // A second install would make the handler its own predecessor and the
  // chain would never end.
  if (handlerInChain) return;
  state.PreviousExitHandler = plat::ExitProcedure;
  plat::ExitProcedure = SwapExitHandler;
  handlerInChain = true;
}

bool TryExpandedMemory() {
  if (!plat::EmsPresent()) return false;
  int64_t pages = (state.SwapBytes + static_cast<int64_t>(plat::kEmsPageBytes) - 1) /
                  static_cast<int64_t>(plat::kEmsPageBytes);
  if (pages > 0xFFFF) return false;
  uint16_t handle = 0;
  if (plat::EmsAllocatePages(static_cast<uint16_t>(pages), handle) != plat::kEmsOk) return false;
  state.EmsHandle = handle;
  state.EmsActive = true;
  state.EmsFrame = plat::EmsPageFrame();
  if (state.EmsFrame != nullptr) return true;
  plat::EmsDeallocatePages(handle);
  state.EmsActive = false;
  return false;
}

bool TrySwapFile(const std::string& swapFileName) {
  if (swapFileName.empty()) return false;
  state.SwapFilePath = swapFileName.substr(0, kSwapPathChars);
  state.SwapFileHost = plat::HostPath(state.SwapFilePath);
  // Equal is not enough: the whole capacity must fit with room to spare.
  if (SwapOs.FreeDiskBytes(state.SwapFileHost) <= state.SwapBytes) return false;
  int fd = plat::SwapFileCreate(state.SwapFileHost);
  if (fd < 0) return false;
  state.SwapFileHandle = fd;
  state.FileActive = true;
  return true;
}

[[noreturn]] void StopImageLost(int code) {
  // The child ran beside the door's screen; the report must land on a sane
  // terminal.
  plat::ReleaseTerminal();
  switch (code) {
    case 255: plat::StopAtOnce(255, "memory image lost: the arena's pages could not be taken back");
    case 253: plat::StopAtOnce(253, "memory image lost: expanded memory could not be read back");
    default: plat::StopAtOnce(254, "memory image lost: the swap file could not be read back in full");
  }
}

}  // namespace

const SwapState& SwapCurrentState() { return state; }

bool SwapInit(plat::Arena& region, const std::string& swapFileName) {
  if (state.EmsActive || state.FileActive) return false;
  // The image is saved up to the region's top at each run, so the space is
  // sized for all the region can ever hold: what the door allocates after
  // this call is kept safe as well.
  state.SwapBytes = static_cast<int64_t>(region.Capacity());
  if (state.SwapBytes <= 0) return false;
  state.Region = &region;
  InstallExitHandler();
  if (TryExpandedMemory()) return true;
  return TrySwapFile(swapFileName);
}

bool SwapInit(const std::string& swapFileName) { return SwapInit(plat::DoorArena(), swapFileName); }

uint16_t SwapExec(const std::string& programPath, const std::string& commandLine) {
  ResidentBlock& b = Resident;
  b = ResidentBlock{};
  b.Result = 1;
  if (!state.EmsActive && !state.FileActive) return b.Result;
  b.ByteCount = state.Region->Top();
  b.RegionBase = state.Region->Base();
  b.EmsHandle = state.EmsHandle;
  b.PageFrame = state.EmsFrame;
  b.FileHandle = state.SwapFileHandle;
  // The caller's texts may lie in the region: take them before it goes.
  SetCommandTail(b, commandLine);
  SetProgramName(b, programPath);

  if (state.EmsActive) {
    if (!SaveImageToEms(b)) return b.Result;
    b.ImagePlace = 1;
  } else {
    if (!SaveImageToFile(b)) return b.Result;
    b.ImagePlace = 0;
  }

  b.BlockSize = b.ByteCount;
  if (!SwapOs.ReleasePages(b.RegionBase, b.BlockSize)) return b.Result;

  // From here to the image's return nothing of the region may be touched.
  plat::ExecResult run = plat::ExecProgram(b.ProgramName, CommandTailText(b));
  b.Result = static_cast<uint16_t>(run.dosError);
  lastExitCode = run.exitCode;
  lastSignal = run.signal;

  if (!SwapOs.ReclaimPages(b.RegionBase, b.BlockSize)) StopImageLost(255);
  if (b.ImagePlace == 1) {
    if (!LoadImageFromEms(b)) StopImageLost(253);
  } else {
    if (!LoadImageFromFile(b)) StopImageLost(254);
  }
  return b.Result;
}

int SwapLastExitCode() { return lastExitCode; }
int SwapLastSignal() { return lastSignal; }

void SwapShutdown() {
  if (state.EmsActive) {
    plat::EmsDeallocatePages(state.EmsHandle);
    state.EmsActive = false;
  } else if (state.FileActive) {
    plat::SwapFileRemove(state.SwapFileHandle, state.SwapFileHost);
    state.SwapFileHandle = -1;
    state.FileActive = false;
  }
}

void SwapExitHandler() {
  plat::ExitProcedure = state.PreviousExitHandler;
  handlerInChain = false;
  SwapShutdown();
}
