// stdio: the caller is on standard input and output (a BBS that runs its
// doors on a pipe or a pty). A terminal there is put in raw mode and given
// back as it was, also around child programs. Only the caller's bytes go
// to standard output.
#pragma once
#include <memory>
#include <string>

#include "platform/line.h"

namespace plat {

// Opens the line on descriptors in and out (0 and 1 for the real thing);
// nullptr and the reason when they are not usable.
std::unique_ptr<Line> OpenStdioLine(std::string& error, int in = 0, int out = 1);

}  // namespace plat
