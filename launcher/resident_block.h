// What SwapExec keeps outside the swapped region while the child runs: the
// region's image is out of memory then, so everything the run needs from
// the moment the image is saved until it is back lives here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kTailChars = 126;       // the child's command tail
constexpr size_t kProgramNameChars = 63; // the child's program name

struct ResidentBlock {
  char DeviceName[9] = "EMMXXXX0";  // the expanded-memory driver's device
  uint8_t ImagePlace = 0;            // 1: this run's image is in expanded memory, 0: in the swap file
  uint64_t ByteCount = 0;            // size of this run's image: the region up to its top
  uint16_t EmsHandle = 0;
  uint8_t* PageFrame = nullptr;      // the expanded-memory page frame
  int FileHandle = -1;               // the swap file, open from SwapInit to SwapShutdown
  uint8_t* RegionBase = nullptr;     // first byte of the swapped region
  uint16_t Result = 0;               // what SwapExec returns
  uint64_t BytesLeft = 0;            // counter of the copy loops
  uint64_t BlockSize = 0;            // bytes of the region given back to the system for the child
  uint64_t Checksum = 0;             // of the image as it was saved, to know it came back whole
  // count byte, at most 126 characters, carriage return
  uint8_t CommandTail[128] = {};
  // at most 63 characters and a NUL
  char ProgramName[64] = {};
};

// The launcher's one block.
extern ResidentBlock Resident;

// Fills the command tail from commandLine, cut to kTailChars characters.
void SetCommandTail(ResidentBlock& block, std::string_view commandLine);

// Fills the program name from programPath, cut to kProgramNameChars.
void SetProgramName(ResidentBlock& block, std::string_view programPath);

// The tail's characters (without the count byte and the carriage return).
std::string CommandTailText(const ResidentBlock& block);
