// Chooses the caller's line from its COMDEVICE text:
//   stdio            the caller on standard input/output
//   socket:N         inherited connected socket N, clean stream
//   telnet:N         inherited socket N carrying raw telnet
//   tcp:HOST:PORT    connect out, clean stream
//   unix:PATH        connect to a local stream socket, clean stream
//   listen:HOST:PORT wait for one telnet caller
//   /dev/...         a serial port (any text starting with "/")
// Without COMDEVICE, COMn is /dev/ttyS(n-1). The kind is matched without
// regard to case; HOST may be a name, an address, or [v6-address].
#pragma once
#include <functional>
#include <memory>
#include <string>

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

// Reads a COMDEVICE text (empty: COMn from comPort). False and the reason
// when the text names no line.
bool ParseComDevice(const std::string& text, int comPort, LineSpec& device, std::string& error);

// Opens the line; nullptr and the reason ("what: why") on failure.
// onListening is told the port a listen: line waits on.
std::unique_ptr<Line> OpenLine(const LineSpec& device, std::string& error,
                               const std::function<void(int port)>& onListening = {});

// ParseComDevice and OpenLine in one.
std::unique_ptr<Line> OpenComDevice(const std::string& text, int comPort, std::string& error);

}  // namespace plat
