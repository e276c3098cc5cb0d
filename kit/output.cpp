#include "kit/output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kit/ansi_local.h"
#include "kit/caller_stream.h"
#include "kit/fossil.h"
#include "kit/local_copy_thread.h"
#include "kit/local_screen.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/devices.h"

namespace {

// Foreground codes by PC colour; above 100 means bold plus (code - 100).
constexpr std::array<int, 16> kAnsiForegroundCodes = {30,  34,  32,  36,  31,  35,  33,  37,
                                                      130, 134, 132, 136, 131, 135, 133, 137};
constexpr std::array<int, 8> kAnsiBackgroundCodes = {40, 44, 42, 46, 41, 45, 43, 47};

constexpr size_t kTextBound = 255;

std::string_view Cut(std::string_view text) { return text.substr(0, kTextBound); }

// The local screen's part of an output: now, or after the picture still
// being drawn beside the line, in its turn (the caller need not wait for
// the local screen to catch up).
template <class Change>
void OnLocal(Change change) {
  if (LocalCopyBehind()) LocalCopyChange(change);
  else change();
}

bool Remote() { return !Session.LocalMode; }

// Sends text to the caller in one piece and shows it locally; a long run
// of a picture may be drawn beside the line (the caller need not wait for
// the local screen).
void SendToCaller(std::string_view text) {
  if (Remote() && DoorCarrierOk()) CallerSend(text, true);
}

void WriteBoth(std::string_view text, bool beside = false) {
  if (text.empty()) return;
  SendToCaller(text);
  std::string quiet;
  if (Session.Quiet && text.find('\a') != std::string_view::npos) {
    quiet = text;
    std::erase(quiet, '\a');
    text = quiet;
  }
  if (Session.LocalAnsi) {
    if (beside || LocalCopyBehind()) AnsiLocalWriteBeside(text);
    else AnsiLocalWrite(text);
  } else {
    LocalScreen().Write(text);
  }
  plat::Present();
}

// Plain console text up to the first character that puts the cursor on
// the row or below: the characters written.
size_t LocalWriteUntilRow(std::string_view text, int row) {
  plat::Screen& c = LocalScreen();
  size_t feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  size_t wraps = (static_cast<size_t>(c.WhereX()) - 1 + text.size()) / static_cast<size_t>(c.WindowWidth());
  if (static_cast<size_t>(c.WhereY()) + feeds + wraps < static_cast<size_t>(row)) {
    c.Write(text);
    return text.size();
  }
  for (size_t i = 0; i < text.size();) {
    c.Write(static_cast<uint8_t>(text[i++]));
    if (c.WhereY() >= row) return i;
  }
  return text.size();
}

}  // namespace

void DoorWrite(std::string_view text) { WriteBoth(Cut(text)); }

void DoorWriteBlock(std::string_view text) { WriteBoth(text, true); }

size_t DoorWriteBlockUntilRow(std::string_view text, int row) {
  if (text.empty()) return 0;
  // A sound is made once the caller has the bytes before it, as ever: such
  // bytes go one at a time, the caller's copy first.
  size_t silent = text.size();
  if (const void* bell = std::memchr(text.data(), 7, text.size()))
    silent = static_cast<size_t>(static_cast<const char*>(bell) - text.data());
  if (Session.LocalAnsi) silent = AnsiLocalSilentPrefix(text.substr(0, silent));
  if (silent == 0) {
    WriteBoth(text.substr(0, 1));
    return 1;
  }
  // The local copy is drawn first, to learn where the cursor reaches the
  // row; the caller then gets exactly the bytes drawn.
  text = text.substr(0, silent);
  size_t n = Session.LocalAnsi ? AnsiLocalWriteUntilRow(text, row) : LocalWriteUntilRow(text, row);
  SendToCaller(text.substr(0, n));
  plat::Present();
  return n;
}

void DoorWriteLn(std::string_view text) {
  std::string line(Cut(text));
  line += "\r\n";
  WriteBoth(line);
  if (++Session.LineCount == 24) {
    Session.LineCount = 1;
    if (Session.PagingOn && Hooks.OnMore) Hooks.OnMore();
  }
}

void DoorWriteRemote(std::string_view text) { CallerSend(Cut(text), false); }

void DoorClearScreen() {
  // ANSI.SYS homed the cursor on a clear; today's terminals leave it where
  // it was, so the caller's screen would start wherever the last text ended.
  if (Remote()) DoorWriteRemote(Session.Graphics >= 3 ? "\x1b[2J\x1b[H" : "\f");
  LocalScreen().ClrScr();
  Session.LineCount = 1;
  plat::Present();
}

void DoorClearEol() {
  if (Remote()) DoorWriteRemote("\x1b[K");
  LocalScreen().ClrEol();
}

// Colour numbers outside the tables (an out-of-range FOREGROUND or
// BACKGROUND in Lanthorn.Ctl) are folded onto them: the low four bits for a
// foreground, the low three for a background, as the PC's attribute byte
// would have taken them.
void DoorSetColor(int color) {
  if (!Session.AnsiColors) return;
  int r = Session.ForegroundRemap[static_cast<unsigned>(color) & 15];
  DoorLocalColor(r);
  Session.CurrentForeground = static_cast<int16_t>(r);
  int code = kAnsiForegroundCodes[r];
  std::string sgr = code < 100 ? "\x1b[0;" + IntToText(code) + "m" : "\x1b[1;" + IntToText(code - 100) + "m";
  // The local interpreter's colours follow the caller's terminal, in local
  // mode too (the sysop's screen is the caller's then).
  AnsiFollowSgr(sgr);
  if (!Session.LocalMode) DoorWriteRemote(sgr);
}

void DoorSetBackground(int color) {
  if (!Session.AnsiColors) return;
  int r = Session.BackgroundRemap[static_cast<unsigned>(color) & 7];
  DoorLocalBackground(r);
  Session.CurrentBackground = static_cast<int16_t>(r);
  std::string sgr = "\x1b[" + IntToText(kAnsiBackgroundCodes[r]) + "m";
  AnsiFollowSgr(sgr);
  if (!Session.LocalMode) DoorWriteRemote(sgr);
}

void DoorGotoXY(int column, int row) {
  DoorLocalGotoXY(column, row);
  if (Remote()) DoorWriteRemote("\x1b[" + IntToText(row) + ";" + IntToText(column) + "f");
}

void DoorLocalColor(int color) {
  if (Session.ColorScreen) OnLocal([color] { LocalScreen().TextColor(color); });
  Session.LocalForeground = static_cast<int16_t>(color);
}

void DoorLocalBackground(int color) {
  if (Session.ColorScreen) OnLocal([color] { LocalScreen().TextBackground(color); });
  Session.LocalBackground = static_cast<int16_t>(color);
}

void DoorLocalGotoXY(int column, int row) {
  OnLocal([column, row] { LocalScreen().GotoXY(column, row); });
}
