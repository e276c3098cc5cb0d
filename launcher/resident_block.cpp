#include "launcher/resident_block.h"

#include <algorithm>
#include <cstring>

ResidentBlock Resident;

void SetCommandTail(ResidentBlock& block, std::string_view commandLine) {
  size_t n = std::min(commandLine.size(), kTailChars);
  std::memset(block.CommandTail, 0, sizeof block.CommandTail);
  block.CommandTail[0] = static_cast<uint8_t>(n);
  std::memcpy(block.CommandTail + 1, commandLine.data(), n);
  block.CommandTail[1 + n] = '\r';
}

void SetProgramName(ResidentBlock& block, std::string_view programPath) {
  size_t n = std::min(programPath.size(), kProgramNameChars);
  std::memset(block.ProgramName, 0, sizeof block.ProgramName);
  std::memcpy(block.ProgramName, programPath.data(), n);
}

std::string CommandTailText(const ResidentBlock& block) {
  return std::string(reinterpret_cast<const char*>(block.CommandTail + 1), block.CommandTail[0]);
}
