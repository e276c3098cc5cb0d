// Plain console text on the sysop's local screen only: start-up messages,
// the line's own messages (the wait for a telnet caller, the fossil's),
// the status line's neighbours, the kit's fatal messages. The caller never
// gets it and the local ANSI interpreter never reads it.
//
// Apart from kit/output (text for both screens), on the local screen
// alone: the caller's line (kit/fossil) speaks to the sysop through it, and
// output is above the line.
#pragma once
#include <string_view>

void DoorLocalWrite(std::string_view text);
void DoorLocalWriteLn(std::string_view text);
