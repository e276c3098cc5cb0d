// DOOR32.SYS: the caller's data for BBSTYPE DOOR32, the drop file that
// today's BBS packages write for doors.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/drop/caller.h"

// Longest time left the file is believed for; a larger number is taken as
// seconds (some writers put seconds on the minutes line).
constexpr int32_t kDoor32MaxMinutes = 1440;

// From the file's first 11 lines: the line, rate, the user's names, access
// level, minutes left, graphics and node. The line by comm type (the sysop's
// COMDEVICE still names the line when it names one, ApplyDropCaller):
//   comm type 0        the caller is on standard input/output
//   comm type 1        a serial port on the inherited descriptor N
//                      ("/dev/fd/N"); with no handle, standard input/output
//   comm type 2        handle N, an inherited socket ("telnet:N", or
//                      "socket:N" when COMDEVICE is "socket"); a terminal,
//                      a pipe or no handle: standard input/output
// The session is never local: /L is how the sysop asks for that.
DropCaller Door32Caller(const std::vector<std::string>& lines);

// Minutes the door believes from the minutes-left line: negative gives 0; up
// to kDoor32MaxMinutes as written; more is seconds, in whole minutes rounded
// down, and at most kDoor32MaxMinutes. A file whose BBS id (line 4) names
// WWIV has seconds on that line whatever their number: WWIV writes 60 times
// the minutes, so its 1200 is 20 minutes, not 1200.
int16_t Door32Minutes(int32_t written, std::string_view bbsId = "");
