// Running a child program with the terminal and the line handed over.
#pragma once
#include <string>
#include <vector>

namespace plat {

// DOS-style result of a program start: 0 ran (exitCode holds its code),
// 2 file not found, 5 access denied, 8 not enough memory.
struct ExecResult {
  int dosError = 0;
  int exitCode = 0;
};

// Runs program with the DOS command tail (split at blanks into argv) and
// waits for it. The local display is suspended around it.
ExecResult ExecProgram(const std::string& program, const std::string& commandTail);

// COMSPEC from the environment, else the bundled lumacmd next to the door.
std::string ComspecPath();

}  // namespace plat
