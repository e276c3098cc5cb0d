// DOOR32.SYS: the caller's data for BBSTYPE DOOR32, the drop file that
// today's BBS packages write for doors.
#pragma once
#include <cstdint>
#include <string_view>

// Longest time left the file is believed for; a larger number is taken as
// seconds (some writers put seconds on the minutes line).
constexpr int32_t kDoor32MaxMinutes = 1440;

// Reads door32.sys from BbsPath and sets the line (ComDevice), rate, the
// user's names, access level, minutes left, graphics and node. A COMDEVICE
// that names a line stays the line; otherwise:
//   comm type 0        the caller is on standard input/output: "stdio"
//   comm type 1        a serial port on the inherited descriptor N as
//                      "/dev/fd/N"; with no handle, "stdio"
//   comm type 2        handle N an inherited socket: "telnet:N", or "socket:N"
//                      when COMDEVICE is "socket" (the host strips telnet);
//                      a terminal or a pipe: "stdio" (BBS packages that put
//                      the caller on a pseudo-terminal write 2 as well);
//                      anything else: said on the local screen, "stdio"
// The session is never local: /L is how the sysop asks for that.
// A missing file ends the program (exit 0).
void DoorReadDoor32();

// Minutes the door believes from the minutes-left line: negative gives 0; up
// to kDoor32MaxMinutes as written; more is seconds, in whole minutes rounded
// down, and at most kDoor32MaxMinutes. A file whose BBS id (line 4) names
// WWIV has seconds on that line whatever their number: WWIV writes 60 times
// the minutes, so its 1200 is 20 minutes, not 1200.
int16_t Door32Minutes(int32_t written, std::string_view bbsId = "");
