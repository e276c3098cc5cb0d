// Who is calling, as one drop file (or the command line) says it: a value
// that each reader makes from the file's lines or record, and that
// ApplyDropCaller alone puts into the session. A field the source does not
// give stays unset and the session keeps what it had for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The caller's line as the source describes it. The device is what the
// door opens (a drop file of today's BBS packages names it by handle); the
// port is the COM port number the record keeps and shows the sysop.
struct DropLine {
  enum class Device : uint8_t {
    kUnsaid,        // the source says nothing of a device
    kStdio,         // the caller is on standard input/output
    kSerialHandle,  // an inherited serial port's descriptor (handle)
    kSocketHandle,  // an inherited socket (handle), raw telnet or clean
  };
  Device device = Device::kUnsaid;
  int32_t handle = -1;
  std::optional<uint8_t> port;
  std::optional<bool> local;
  // LINE-A and LINE-B: the session is local exactly when the rate or the
  // port (the configured COMPORT unless the command line names one) is 0.
  bool localWithoutRateOrPort = false;
};

struct DropCaller {
  std::optional<std::string> firstName, lastName;
  std::optional<uint16_t> access;
  std::optional<int32_t> rate;
  std::optional<int16_t> minutes;
  std::optional<int16_t> maxMinutes;
  std::optional<int16_t> graphics;
  std::optional<uint8_t> node;
  // CHAIN.TXT names the BBS and its sysop; they replace the configured ones.
  std::optional<std::string> bbsName, sysopFirstName, sysopLastName;
  DropLine line;
  // Why the source cannot start a session (a command line without a usable
  // rate); empty when it can.
  std::string refusal;
};

// Puts caller into the session. A refusal is written on the local screen
// and ends the program (exit 0). A device is taken only when COMDEVICE does
// not name the line itself ("socket" or "telnet" alone only say how to read
// a socket handle); a socket handle that is no socket of this process
// (a terminal, a pipe, -1) is standard input/output, said on the local
// screen when it was a real number.
void ApplyDropCaller(const DropCaller& caller);

// The device text COMDEVICE takes for a described device, as
// ApplyDropCaller sets it: "stdio", "/dev/fd/N", "socket:N" or "telnet:N".
std::string DropDeviceText(const DropLine& line);
