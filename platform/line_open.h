// Chooses the caller's line from its COMDEVICE text:
//   stdio            the caller on standard input/output
//   socket:N         inherited connected socket N, clean stream
//   telnet:N         inherited socket N carrying raw telnet
//   tcp:HOST:PORT    connect out, clean stream
//   unix:PATH        connect to a local stream socket, clean stream
//   listen:HOST:PORT wait for one telnet caller
//   /dev/...         a serial port (any text starting with "/")
// Without COMDEVICE the caller is on stdio: a COM port a drop file names is
// never taken for a serial device of this machine (a BBS that runs its doors
// on a pseudo-terminal writes COM1 all the same). The kind is matched
// without regard to case; HOST may be a name, an address, or [v6-address].
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace plat {

struct LineSpec {
  enum class Kind { kStdio, kSocket, kTelnet, kTcp, kUnix, kListen, kSerial };
  Kind kind = Kind::kStdio;
  int fd = -1;       // socket, telnet
  std::string host;  // tcp, listen
  int port = 0;      // tcp, listen (listen may use 0: any free port)
  std::string path;  // unix, serial
};

// Reads a COMDEVICE text (empty: stdio). False and the reason when the text
// names no line.
bool ParseComDevice(const std::string& text, LineSpec& device, std::string& error);

// Opens the line; nullptr and the reason ("what: why") on failure.
// onListening is told the port a listen: line waits on.
std::unique_ptr<Line> OpenLine(const LineSpec& device, std::string& error,
                               const std::function<void(int port)>& onListening = {});

// ParseComDevice and OpenLine in one.
std::unique_ptr<Line> OpenComDevice(const std::string& text, std::string& error);

// What an inherited descriptor named by a drop file is.
enum class HandleKind { kSocket, kTerminal, kPipe, kOther, kInvalid };
HandleKind InheritedHandleKind(int fd);

// The line would use the terminal (or stream) standard input or output is
// on: the caller is there, so it is nobody's local console.
bool LineSharesStandardIo(const LineSpec& device);

// The descriptor a line handed to the door is read on (stdio, socket:N,
// telnet:N, /dev/fd/N), before the line is opened; -1 for a line the door
// reaches by a name (a serial port, an address it connects to or waits on).
int HandedLineFd(const LineSpec& device);

// Writes text once, as it is, on the line handed to the door on fd,
// without opening the line: no telnet offer, nothing read, no setting of
// the descriptor changed. Waits at most a second for room.
void SayOnHandedLine(const LineSpec& device, std::string_view text);

}  // namespace plat
