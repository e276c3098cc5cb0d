#include "kit/sysop_keys.h"

#include <array>
#include <string>
#include <string_view>

#include "kit/caller_repaint.h"
#include "kit/com_port_info.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/local_screen.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/sysop_shell.h"
#include "kit/text_util.h"
#include "kit/time_left.h"
#include "kit/video.h"
#include "platform/devices.h"
#include "platform/pc_keys.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kReturn = 13;
constexpr int kWrapAfterColumn = 75;
constexpr size_t kWordBound = 255;
constexpr int kChatBannerColor = 12;
constexpr int kChatCallerColor = 14;
constexpr int kChatSysopColor = 9;
// The rows of the caller's screen the door draws on (the local screen's
// last row is the status line).
constexpr int kCallerRows = 24;

// The line is not read again until the local screen is closed, so the
// notice is pushed out now rather than left in the transmit buffer.
void NoticeToCaller() {
  DoorWriteLn("");
  DoorWriteLn("Sysop using system, please stand-by....");
  if (!Session.LocalMode) FossilFlush();
}

// Waits for one key from the local keyboard and drops it (both halves of
// an extended key). The caller's line is not read: its keys stay queued.
// A door with no keyboard at all has nobody to press one.
void WaitLocalKey() {
  if (DoorLocalKey() == 0) plat::Dev().keyboard->ReadKey();
}

// Runs a local-only screen over the saved local screen. The screen is
// saved before the notice: afterwards both screens are given back as they
// were, the caller's drawn again from the local one.
template <typename Draw>
void ShownOnLocalScreen(Draw draw) {
  SaveScreen();
  NoticeToCaller();
  LocalScreen().ClrScr();
  draw();
  WaitLocalKey();
  RestoreScreen();
  DoorRepaintCaller(kCallerRows);
  plat::Present(true);
}

std::string Echo(uint8_t key) { return std::string(1, static_cast<char>(key)); }

// Chat state: which side typed last, the column just after the last blank
// of the current line (0: none), and the word typed since that blank.
struct ChatState {
  bool remoteSide = false;
  int wrapColumn = 0;
  std::string word;
};

// Moves the unfinished word to a new line once the cursor is past the
// wrap column; a line without a blank just breaks.
void WrapWord(ChatState& chat) {
  if (LocalScreen().WhereX() <= kWrapAfterColumn) return;
  if (chat.wrapColumn == 0) {
    DoorWriteLn("");
    return;
  }
  while (LocalScreen().WhereX() > chat.wrapColumn) {
    int before = LocalScreen().WhereX();
    DoorWrite("\b \b");
    if (LocalScreen().WhereX() >= before) break;  // the cursor cannot go back further
  }
  DoorWriteLn("");
  DoorWrite(chat.word);
  chat.wrapColumn = 0;
}

void ChatKey(ChatState& chat, uint8_t key) {
  if (KeyFromRemote != chat.remoteSide) {
    DoorSetColor(KeyFromRemote ? kChatCallerColor : kChatSysopColor);
    chat.remoteSide = KeyFromRemote;
  }
  // The ESC that ends chat is not echoed: followed by "Chat mode
  // disabled." it would reach the caller's terminal as ESC C and take the
  // first letter of the message with it.
  if (key == kEsc) return;
  DoorWrite(Echo(key));
  switch (key) {
    case kBackspace:
      DoorWrite(" \b");
      if (!chat.word.empty()) chat.word.pop_back();
      break;
    case kReturn:
      DoorWrite("\n");
      chat.wrapColumn = 0;
      chat.word.clear();
      break;
    case ' ':
      chat.wrapColumn = LocalScreen().WhereX();
      chat.word.clear();
      break;
    default:
      if (chat.word.size() < kWordBound) chat.word += static_cast<char>(key);
      break;
  }
  WrapWord(chat);
}

}  // namespace

void DoorChat() {
  DoorWriteLn("");
  DoorSetColor(kChatBannerColor);
  DoorWriteLn("Chat mode enabled. ESC exits.");
  DoorSetColor(kChatSysopColor);
  // A <More> pause would swallow the next key either side types; the
  // conversation is not paged.
  bool paging = Session.PagingOn;
  Session.PagingOn = false;
  ChatState chat;
  uint8_t key = 0;
  while (key != kEsc) {
    key = DoorReadKey();
    ChatKey(chat, key);
  }
  // Both banner lines are in the banner colour.
  DoorSetColor(kChatBannerColor);
  DoorWriteLn("Chat mode disabled.");
  DoorSetColor(Session.NormalForeground);
  Session.PagingOn = paging;
}

void DoorSystemInfo() {
  ShownOnLocalScreen([] {
    const DoorSession& s = Session;
    DoorLocalWriteLn("");
    DoorLocalWriteLn("- Current system information -");
    DoorLocalWriteLn("");
    DoorWriteCallerLines();
    DoorLocalWriteLn("  Time-credit: " + IntToText(s.TimeCredit));
    DoorLocalWriteLn("    Time-left: " + IntToText(DoorMinutesLeft()));
    DoorLocalWriteLn("  Node number: " + IntToText(s.NodeNumber));
    DoorLocalWriteLn("");
    DoorLocalWrite("  - - - Hit any key - - - ");
  });
}

void DoorSysopHelp() {
  static constexpr std::array<std::string_view, 7> kHelp = {
      "                     - - - Lanthorn Help - - -",
      "",
      "             ALT-I  System info        ALT-C  Forced chat mode ",
      "             UP-ARR Time limit + 2     DN-ARR Time limit - 2   ",
      "             ALT-D  Drop to DOS        ALT-H  Help             ",
      "                        ALT-F  Toggle Filter                              ",
      "",
  };
  ShownOnLocalScreen([] {
    for (std::string_view line : kHelp) DoorLocalWriteLn(line);
    LocalScreen().GotoXY(1, 20);
    DoorLocalWrite("                       - Any key to continue -");
  });
}

int DoorSysopKey(int scan) {
  DoorLogSysopKey(scan);
  switch (scan) {
    case plat::kScanAltD:
      DoorSysopShellKey();
      return 0;
    case plat::kScanAltC:
      DoorChat();
      return 0;
    case plat::kScanUp:
      DoorAddTimeCredit(2);
      return 0;
    case plat::kScanDown:
      DoorAddTimeCredit(-2);
      return 0;
    case plat::kScanAltF:
      Session.FilterOn = !Session.FilterOn;
      return 0;
    case plat::kScanAltI:
      DoorSystemInfo();
      return 0;
    case plat::kScanAltH:
      DoorSysopHelp();
      return 0;
    default:
      return scan;
  }
}
