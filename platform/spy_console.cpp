#include "platform/spy_console.h"

#include <memory>

#include "platform/devices.h"
#include "platform/spy_hub.h"
#include "platform/spy_socket.h"

namespace plat {
namespace {

std::unique_ptr<SpyHub> hub;
Display* savedDisplay = nullptr;
Keyboard* savedKeyboard = nullptr;

}  // namespace

bool PublishLocalConsole(int node, std::string& where, std::string& error,
                         void (*sink)(const std::string& event)) {
  EndLocalConsolePublishing();
  std::string folder = SpyFolderPath();
  if (!EnsureSpyFolder(folder, error)) return false;
  std::string path = SpySocketPath(node, error);
  if (path.empty()) return false;
  int fd = ListenSpySocket(path, error);
  if (fd < 0) return false;
  Devices& d = Dev();
  savedDisplay = d.display;
  savedKeyboard = d.keyboard;
  hub = std::make_unique<SpyHub>(fd, path, *d.display, *d.keyboard, *d.clock);
  hub->SetEventSink(sink);
  d.display = &hub->display();
  d.keyboard = &hub->keyboard();
  where = path;
  return true;
}

void EndLocalConsolePublishing() {
  if (!hub) return;
  Devices& d = Dev();
  hub->Flush();
  d.display = savedDisplay;
  d.keyboard = savedKeyboard;
  hub.reset();
}

}  // namespace plat
