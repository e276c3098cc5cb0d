// lumadex --check [NODE] [CONFIG]: the configuration read as a door of that
// node would read it (the kit's LanthorN.Ctl or Lanthorn.Ctl, the drop file
// when it is there, the door's configuration), every problem reported by
// file and line: what the door would stop on, unknown keywords, areas
// whose folder or listing is missing, unpackers no search finds, a log or
// work folder that cannot be written.
#pragma once
#include <string>
#include <vector>

// The arguments after --check. Writes each problem as a line on standard
// error; returns 0 when there is none, 1 when there are, 2 for arguments
// it cannot take.
int DoorConfigCheck(const std::vector<std::string>& args);
