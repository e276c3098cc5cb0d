// Drive letters on the host. The setting is the environment variable
// LANTHORN_DRIVES, a list of LETTER=HOSTDIR separated by ";", for example
// "C=/srv/bbs;D=/mnt/art". It is read at every lookup, so a change takes
// effect at once.
#pragma once
#include <optional>
#include <string>

namespace plat {

// The host directory of a drive letter (either case). A letter the setting
// does not name maps to "/" when it is C (the DOS boot drive: DOS paths such
// as C:\WORK then mean /WORK, matched without regard to case) and to nothing
// otherwise: such a drive exists nowhere, and every name on it is simply not
// found.
std::optional<std::string> DriveRoot(char letter);

}  // namespace plat
