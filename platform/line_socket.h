// Socket backends of the caller's line. Each returns the open line, or
// nullptr with the reason in error (as "what: why").
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/line.h"

namespace plat {

// socket:N (clean stream) and telnet:N (raw telnet): a connected socket the
// BBS handed over. It is made close-on-exec, keeps its blocking mode, and is
// never shut down or closed by the door.
std::unique_ptr<Line> OpenInheritedSocket(int fd, bool telnet, std::string& error);

// tcp:HOST:PORT: connects to a host that waits for the door (clean stream).
std::unique_ptr<Line> ConnectTcp(const std::string& host, int port, std::string& error);

// unix:PATH: connects to a local stream socket (clean stream).
std::unique_ptr<Line> ConnectUnix(const std::string& path, std::string& error);

// listen:HOST:PORT: waits for one telnet caller, then stops listening.
// onListening gets the bound port (useful with port 0) before the wait.
// SIGHUP/SIGTERM during the wait make it fail.
std::unique_ptr<Line> ListenForCaller(const std::string& host, int port, std::string& error,
                                      const std::function<void(int port)>& onListening = {});

}  // namespace plat
