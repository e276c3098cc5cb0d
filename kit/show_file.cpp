#include "kit/show_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "kit/ansi_local.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/devices.h"
#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"
#include "platform/files/run_error.h"

namespace {

// File extensions by graphics level (level 4, music, is never reached by a
// caller after start-up but keeps its place in the table).
constexpr std::array<std::string_view, 5> kGraphicsExtensions = {"", "", ".ASC", ".ANS", ".MUS"};

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlK = 11;
constexpr uint8_t kCtrlS = 19;
constexpr uint8_t kCtrlZ = 26;
constexpr int kPromptLine = 23;
constexpr size_t kBlockBytes = 255;
// No text a caller's key opens runs longer: a sparse file of gigabytes of
// zeros is shown to here and no further.
constexpr long long kShowFileBytesBound = 4LL << 20;

int ClampedLevel(int graphics) {
  if (graphics < 0) return 0;
  if (graphics >= static_cast<int>(kGraphicsExtensions.size()))
    return static_cast<int>(kGraphicsExtensions.size()) - 1;
  return graphics;
}

// Only the last component counts: a dot in a folder name ("./texts/HELP",
// "/srv/bbs.d/WELCOME") does not make the file name carry an extension.
bool HasExtension(std::string_view name) {
  size_t sep = name.find_last_of("\\/");
  std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  return last.find('.') != std::string_view::npos;
}

// Opens a regular file for reading only: a file the sysop made read-only
// must still be shown. A directory, a FIFO or a device never opens, and
// never holds the door while it is tried.
std::FILE* OpenForReading(const std::string& file) {
  return plat::OpenRegularForReading(plat::HostPath(file), plat::Confine::kNone);
}

void PagePrompt(bool& stop, bool& nonStop) {
  DoorWrite("[C]ontinue,[S]top,[N]on-stop ? ");
  uint8_t answer = DoorReadKey();
  DoorWrite(std::string(32, '\b'));
  plat::Dev().screen->ClrEol();
  plat::Present();
  if (answer == 'S' || answer == 's') stop = true;
  if (answer == 'N' || answer == 'n') nonStop = true;
}

}  // namespace

ShowFileChoice DoorChooseShowFile(std::string_view name) {
  if (HasExtension(name)) return {std::string(name), false};
  for (int level = ClampedLevel(Session.Graphics); level >= 0; --level) {
    std::string candidate = std::string(name) + std::string(kGraphicsExtensions[level]);
    if (FileExists(candidate)) return {candidate, level > 1};
  }
  return {"ERROR", false};
}

bool DoorShowFile(std::string_view rawName) {
  std::string_view name = rawName.substr(0, 255);
  bool savedPaging = Session.PagingOn;
  bool savedLocalAnsi = Session.LocalAnsi;
  Session.PagingOn = false;
  Session.LocalAnsi = true;

  ShowFileChoice choice = DoorChooseShowFile(name);
  std::FILE* f = OpenForReading(choice.file);
  if (f == nullptr) {
    std::string looked(name);
    if (!HasExtension(name)) looked += kGraphicsExtensions[ClampedLevel(Session.Graphics)];
    DoorWriteLn("File " + looked + " missing - please inform sysop");
    Session.PagingOn = savedPaging;
    Session.LocalAnsi = savedLocalAnsi;
    return false;
  }

  bool nonStop = choice.nonStop;
  bool stop = false;
  int lineCount = 1;
  uint8_t key = ' ';
  // A key typed before the text began stops it at its first character.
  DoorRecheckKeys();
  std::array<uint8_t, kBlockBytes> buffer{};
  long long left = kShowFileBytesBound;
  while (!stop && left > 0 && DoorCarrierOk()) {
    size_t n = std::fread(buffer.data(), 1, static_cast<size_t>(std::min<long long>(left, buffer.size())), f);
    left -= static_cast<long long>(n);
    if (n == 0) {
      if (std::ferror(f)) {
        int err = errno;
        std::fclose(f);
        plat::RunError(plat::IoErrorFromErrno(err), choice.file);
      }
      break;
    }
    for (size_t i = 0; i < n && !stop && DoorCarrierOk(); ++i) {
      uint8_t c = buffer[i];
      if (c == kCtrlZ) stop = true;
      if (DoorKeyWaiting()) key = DoorReadKey();
      // The key that ends a pause is kept: a second Ctrl-S pauses again
      // after the next character.
      if (key == kCtrlS) key = DoorReadKey();
      if (key == kCtrlK || key == kCtrlC) stop = true;
      if (stop) break;
      if (c == '\n') ++lineCount;
      DoorWrite(std::string_view(reinterpret_cast<const char*>(&c), 1));
      if (lineCount == kPromptLine && !nonStop) {
        lineCount = 1;
        PagePrompt(stop, nonStop);
      }
    }
  }
  std::fclose(f);
  // A text may end inside a sequence (never finished, or stopped at Ctrl-Z):
  // it ends with the text, or the sysop's screen would take the first bytes
  // of the next text it interprets into it.
  if (AnsiInSequence()) AnsiEndSequence();
  Session.PagingOn = savedPaging;
  Session.LocalAnsi = savedLocalAnsi;
  DoorSetColor(Session.NormalForeground);
  return true;
}
