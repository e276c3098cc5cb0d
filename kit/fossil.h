// The caller's serial line as the FOSSIL driver offered it, on a line
// backend of the platform (COMDEVICE, a DOOR32.SYS handle, or COMn).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

// FossilPort is ComPort - 1.
int FossilPort();

void FossilSendChar(uint8_t ch);
void FossilSendString(std::string_view text);
// True and the character when one was waiting; false and 0 otherwise.
bool FossilReadChar(uint8_t& ch);
bool FossilCharWaiting();
bool FossilCarrier();
void FossilFlush();
// Opens the port named by the session (Session.ComDevice, else COMn) at
// LockedBaud or CallerBaud; on failure ends the program as the FOSSIL
// driver's absence did.
void FossilOpen();
void FossilClose();
// Around a child program: the line is released and taken back.
void FossilSuspend();
void FossilResume();

// The open line, or nullptr; tests put a fake line in place.
plat::Line* FossilLine();
void FossilUseLine(std::unique_ptr<plat::Line> line);
// Descriptor of the open line for poll(), or -1.
int FossilPollFd();
