// The caller's serial line as the FOSSIL driver offered it, on a line
// backend of the platform (COMDEVICE, a DOOR32.SYS handle, else stdio). With
// CHARSET UTF8 (Session.Utf8Caller) bytes are translated on the way. The
// line's life in a session (opened, suspended, closed at the end) is
// kit/line_life, above it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

// FossilPort is ComPort - 1.
int FossilPort();

// Queues one byte for the caller; returns when the line has taken it.
void FossilSendChar(uint8_t ch);
// FossilSendChar for every byte of the text, in order.
void FossilSendString(std::string_view text);
// True and the character when one was waiting; false and 0 otherwise.
bool FossilReadChar(uint8_t& ch);
// A character can be read now. After the carrier is lost it is true with
// nothing to read, as a modem's NO CARRIER result was, until a read has
// met the loss.
bool FossilCharWaiting();
// The caller is still there (false with no line).
bool FossilCarrier();
// The session can go on talking: a local session, or the caller is there.
bool DoorCarrierOk();
// A caller's session whose caller has gone.
bool DoorCarrierGone();
// Returns when everything queued has gone out, or the carrier is gone.
void FossilFlush();
// Nothing sent reaches the caller before ms milliseconds from now, while
// the door goes on (see plat::Line::HoldOutput); false with no line or one
// that cannot hold.
bool FossilHoldOutput(int ms);
// The most the line holds for the caller before sending waits (about a
// second of characters on a modem line).
size_t FossilTransmitBuffer();

// The line-parameter byte for a rate: 8N1 at 300..38400, anything else
// as 19200.
uint8_t FossilRateCode(int32_t rate);
// Sets the open line to the rate's byte.
void FossilSetBaud(int32_t rate);
// Opens the line the session names (Session.ComDevice, else stdio), or takes
// back a suspended or installed one. False when nothing answers; the
// reason is then in FossilError().
bool FossilInit();
// Gives the line back for good (flushed; a handed-over one is not shut down).
void FossilDeinit();
// Why the last FossilInit failed.
const std::string& FossilError();

// Called whenever the line changes (put in place, opened, given back), so
// that what keeps state for one call above the line forgets it: the line
// itself knows nothing of what is above it. DoorKitInit ties the caller's
// stream (CallerStreamReset) here.
void FossilOnNewLine(void (*forget)());

// The open line, or nullptr; tests put a fake line in place.
plat::Line* FossilLine();
void FossilUseLine(std::unique_ptr<plat::Line> line);
// Descriptor of the open line for poll(), or -1.
int FossilPollFd();
