#include "platform/spy_viewer.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/spy_frame.h"
#include "platform/spy_socket.h"
#include "platform/tty.h"

namespace plat {
namespace {

constexpr uint8_t kBarAttr = 0x1F;  // bright white on blue
constexpr uint8_t kNoticeAttr = 0x4F;

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int TerminalRows() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

class SpyScreen {
 public:
  explicit SpyScreen(std::string name) : name_(std::move(name)) {}

  // The door's screen, and the spy's own line below it (on the terminal's
  // last line when the terminal is shorter than the door's screen and it).
  void Take(const SpyFrame& f) {
    int lines = f.lines + 1;
    if (!model_ || model_->Lines() != lines) model_ = std::make_unique<Screen>(lines);
    for (int y = 1; y <= f.lines; ++y)
      for (int x = 1; x <= Screen::kColumns; ++x) model_->Set(x, y, f.At(x, y));
    model_->SetWindow(1, 1, Screen::kColumns, lines);
    model_->GotoXY(f.cursorColumn, f.cursorRow);
    model_->SetCursorVisible(f.cursorVisible);
    DrawBar();
  }

  void Notice(std::string text) {
    notice_ = std::move(text);
    DrawBar();
  }

  bool Ready() const { return model_ != nullptr; }
  const Screen& Model() const { return *model_; }

 private:
  void DrawBar() {
    if (!model_) return;
    int row = model_->Lines();
    int rows = TerminalRows();
    if (rows < row) row = rows < 1 ? 1 : rows;
    // The way out first: it is the one key that is the spy's own.
    std::string keys = " | Alt-X leaves the spy | Alt-C chat Up/Dn time Alt-I Alt-H Alt-F";
    std::string name = name_.size() + keys.size() + 6 > Screen::kColumns
                           ? "..." + name_.substr(name_.size() + keys.size() + 9 - Screen::kColumns)
                           : name_;
    std::string text = notice_.empty() ? " Spy: " + name + keys : " " + notice_;
    uint8_t attr = notice_.empty() ? kBarAttr : kNoticeAttr;
    for (int x = 1; x <= Screen::kColumns; ++x) {
      uint8_t ch = x <= static_cast<int>(text.size()) ? static_cast<uint8_t>(text[x - 1]) : ' ';
      model_->Set(x, row, Cell{ch, attr});
    }
  }

  std::string name_;
  std::string notice_;
  std::unique_ptr<Screen> model_;
};

// Keys go to the door only when its queue has room: a door that does not
// read them loses them, the spy never waits.
// Keys typed and not yet taken by the door's socket; past this many the
// spy reads no more from the terminal until the door has taken some.
constexpr size_t kUnsentBound = 4096;

// Keys go to the door in messages of at most this many bytes, each of
// which the door's queue takes whole.
constexpr size_t kKeysPerMessage = 256;

// Sends what the socket takes now; the rest stays for the next turn, so no
// key is lost when the door is slow to read.
void SendKeys(int fd, std::vector<uint8_t>& unsent) {
  while (!unsent.empty()) {
    size_t size = unsent.size() < kKeysPerMessage ? unsent.size() : kKeysPerMessage;
    ssize_t n = ::send(fd, unsent.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      unsent.erase(unsent.begin(), unsent.begin() + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // full for now, or the door is gone (the read side says so)
  }
}

}  // namespace

std::string SpyTarget(const std::string& argument, std::string& error) {
  if (!AllDigits(argument)) return argument;
  if (argument.size() > 3) {
    error = argument + ": no such node";
    return "";
  }
  return SpySocketPath(std::stoi(argument), error);
}

int RunSpy(const std::string& argument) {
  std::string error;
  std::string path = SpyTarget(argument, error);
  if (path.empty()) {
    std::fprintf(stderr, "lumadex --spy: %s\n", error.c_str());
    return 1;
  }
  bool byNode = AllDigits(argument);
  std::string name = byNode ? "node " + argument : path;
  if (!StdioIsTerminal()) {
    std::fprintf(stderr, "lumadex --spy: standard input and output must be a terminal\n");
    return 1;
  }
  // Keys typed here go to the door, and what it draws is believed: a
  // folder or socket that another user made, or could write, may hide
  // that user's program posing as a door. A node number names this
  // user's own spy folder; a path, a door of its folder's owner.
  bool refused = false;
  int fd = ConnectToDoor(path, byNode ? static_cast<int>(geteuid()) : -1, error, refused);
  if (fd < 0 && refused) {
    std::fprintf(stderr, "lumadex --spy: refused: %s\n", error.c_str());
    return 1;
  }
  if (fd < 0) {
    char here[4096];
    std::string folder = byNode && ::getcwd(here, sizeof here) ? std::string(" of ") + here : "";
    std::fprintf(stderr, "lumadex --spy: no door publishes %s%s (%s)\n", name.c_str(), folder.c_str(),
                 error.c_str());
    return 1;
  }
  std::unique_ptr<Display> display = OpenTtyDisplay();
  std::unique_ptr<Keyboard> keys = OpenTtyKeyboard();
  SpyScreen screen(name);
  std::vector<char> message(SpyFrameBytes(kSpyMaxLines) + 1);
  std::string ended;
  bool leave = false;
  std::vector<uint8_t> out;
  while (!leave && ended.empty()) {
    int timeout = keys->PendingTimeoutMs();
    // With keys still to send, the terminal is read only when there is room
    // for more, and the socket is watched for room.
    bool room = out.size() < kUnsentBound;
    short socketEvents = static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT));
    pollfd fds[2] = {{fd, socketEvents, 0}, {keys->PollFd(), POLLIN, 0}};
    int r = ::poll(fds, keys->PollFd() >= 0 && room ? 2 : 1, timeout >= 0 ? timeout : 1000);
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(fd, message.data(), message.size(), MSG_DONTWAIT);
      SpyFrame frame;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) ended = "The door on " + name + " has ended.";
      else if (n > 0 && DecodeSpyFrame(std::string_view(message.data(), static_cast<size_t>(n)), frame))
        screen.Take(frame);
    }
    while (out.size() < kUnsentBound && keys->KeyPressed()) {
      int k = keys->ReadKey();
      screen.Notice("");
      if (k != 0) {
        out.push_back(static_cast<uint8_t>(k));
        continue;
      }
      int scan = keys->ReadKey();
      if (scan == kSpyLeaveScan) {
        leave = true;
        break;
      }
      if (scan == kScanAltD) {
        screen.Notice("Alt-D (the drop to the shell) is not taken from the spy");
        continue;
      }
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(scan));
    }
    SendKeys(fd, out);
    if (screen.Ready()) display->Show(screen.Model());
  }
  ::close(fd);
  if (screen.Ready()) display->Close(screen.Model());
  display.reset();
  std::fprintf(stdout, "%s\r\n", ended.empty() ? "Left the spy; the session goes on." : ended.c_str());
  return 0;
}

}  // namespace plat
