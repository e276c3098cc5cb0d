#include "door/file_browser.h"

#include <string>

#include "door/archive_view.h"
#include "door/art_description.h"
#include "door/area_file.h"
#include "door/door_config.h"
#include "door/last_row.h"
#include "door/picture.h"
#include "door/sauce_screen.h"
#include "door/version_screen.h"
#include "kit/caller_keys.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/show_file.h"
#include "kit/status_line.h"
#include "kit/text_util.h"
#include "kit/time_limit.h"
#include "platform/devices.h"
#include "platform/line_signals.h"

std::array<FileEntry*, kPageLines> PageLines{};

namespace {

constexpr int kTitleColor = 12;
constexpr int kKeyNameColor = 14;
constexpr int kFirstLegendRow = 23;
constexpr int kSecondLegendRow = 24;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = '\r';

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Legend text: the key names between "<" and ">" stand out.
void WriteLegend(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('<', at);
    size_t close = open == std::string_view::npos ? open : text.find('>', open);
    if (close == std::string_view::npos) {
      DoorSetColor(Session.NormalForeground);
      DoorWrite(text.substr(at));
      break;
    }
    DoorSetColor(Session.NormalForeground);
    DoorWrite(text.substr(at, open + 1 - at));
    DoorSetColor(kKeyNameColor);
    DoorWrite(text.substr(open + 1, close - open - 1));
    DoorSetColor(Session.NormalForeground);
    DoorWrite(">");
    at = close + 1;
  }
  DoorSetColor(Session.NormalForeground);
}

void WriteEntry(const FileEntry& e) {
  std::string line(e.Tagged ? ">" : " ");
  line += e.Text;
  DoorWrite(line);
}

FileEntry* LineEntry(int line) { return line >= 1 && line <= kPageLines ? PageLines[line - 1] : nullptr; }

// A cursor key's letter, as the older terminals send it: after ESC [, after
// ESC O, or right after the ESC (ESC A).
uint8_t LetterCommand(uint8_t k) {
  switch (k) {
    case 'A': return '-';
    case 'B': return '+';
    case 'H': return 'T';
    case 'K':
    case 'R': return 'B';
    case 'q': return 'N';
    case 'r': return 'P';
    default: return 0;
  }
}

// The browser's command for a PC cursor-block key, from either side.
uint8_t ScanCommand(int scan) {
  switch (scan) {
    case plat::kScanHome: return 'T';
    case plat::kScanUp: return '-';
    case plat::kScanPgUp: return 'P';
    case plat::kScanDown: return '+';
    case plat::kScanPgDn: return 'N';
    case plat::kScanEnd: return 'B';
    default: return 0;  // Insert, Delete, Left, Right: nothing here
  }
}

// The local keyboard as the browser reads it in local mode (no sysop keys),
// for what follows an ESC typed there.
class LocalBrowserSide : public EscapeSide {
 public:
  bool Waiting() override { return DoorKeyWaiting(); }
  uint8_t Next(int64_t deadlineMs) override {
    plat::Keyboard& keys = *plat::Dev().keyboard;
    plat::Clock& clock = *plat::Dev().clock;
    DoorResetIdle();
    while (!keys.KeyPressed()) {
      int64_t left = deadlineMs - clock.MonotonicMs();
      if (left <= 0) return 0;
      DoorTimeCheck();
      DoorSleepForInput(static_cast<int>(left));
    }
    uint8_t key = static_cast<uint8_t>(keys.ReadKey());
    DoorResetIdle();
    return key;
  }
};

// The cursor and page keys once their ESC is read, from the side that sent
// it: the sequence is read whole (ESC [ 5 ~ leaves no "~" behind), a key
// today's terminals send is the PC key it stands for, and any other
// sequence ends on its letter. A lone ESC stays ESC.
uint8_t CursorSequenceCommand() {
  AfterEscape after;
  if (Session.LocalMode) {
    LocalBrowserSide local;
    after = ReadAfterEscape(local, *plat::Dev().clock);
  } else {
    after = DoorReadAfterEscape(KeyFromRemote);
  }
  switch (after.kind) {
    case AfterEscape::Kind::kAlone: return kEsc;
    case AfterEscape::Kind::kKey: return LetterCommand(after.key);
    case AfterEscape::Kind::kSequence: return after.scan ? ScanCommand(after.scan) : LetterCommand(after.final);
    case AfterEscape::Kind::kUnfinished: return 0;
  }
  return 0;
}

uint8_t ExtendedKeyCommand() { return ScanCommand(BrowserKey()); }

class Browser {
 public:
  explicit Browser(BrowseContext& context) : context_(context) {}

  void Run() {
    while (!quit_) {
      DrawPage();
      drawnLine_ = 0;
      stay_ = true;
      while (stay_ && !quit_) {
        if (!KeyPass()) return;
      }
    }
  }

 private:
  void DrawPage() {
    PageLines.fill(nullptr);
    DoorClearScreen();
    DoorSetColor(kTitleColor);
    DoorWrite(AreaFiles.ListTitle);
    DrawKeyLegend(AreaFiles.PageCount, currentPage_);
    linesOnPage_ = 0;
    DoorSetColor(Session.NormalForeground);
    for (FileEntry* e = AreaFiles.PageFirst(currentPage_); e && linesOnPage_ < kPageLines; e = e->Next) {
      if (Config.ArtDescriptions) DescribeFromArt(Folder(*e), *e);
      PageLines[linesOnPage_++] = e;
      DoorGotoXY(1, linesOnPage_ + 1);
      WriteEntry(*e);
    }
  }

  // The folder a file of the list lies in.
  std::string_view Folder(const FileEntry& e) const {
    return e.Area ? std::string_view(e.Area->Directory) : std::string_view(context_.Area->Directory);
  }

  void DrawLine(int line, int color) {
    FileEntry* e = LineEntry(line);
    if (e == nullptr) return;
    DoorGotoXY(1, line + 1);
    DoorSetColor(color);
    WriteEntry(*e);
  }

  // One pass of the key loop; false when the browser must end at once.
  bool KeyPass() {
    if (drawnLine_ != currentLine_ && LineEntry(currentLine_) != nullptr) {
      DrawLine(currentLine_, Session.PromptColors[2]);
      drawnLine_ = currentLine_;
    }
    uint8_t key = ReadBrowserCommand();
    bool fromUp = false;

    if (key == '*' && Config.DebugMode) {
      FileEntry* e = LineEntry(drawnLine_);
      BottomMessage("File: [" + std::string(e ? std::string_view(e->Name) : std::string_view()) +
                    "]  TCount: " + IntToText(tagCount_));
      DrawKeyLegend(AreaFiles.PageCount, currentPage_);
    }
    if (key == 'Q' || key == kEsc) quit_ = true;
    if (key == '?' || key == 'H') Help();
    if (key == 'V') {
      ShowVersion();
      PressAnyKey();
      stay_ = false;
    }
    if (key == 'O') stay_ = false;
    if (key == 'I') Info();
    if (key == 'D' || key == '2' || key == '+') {
      if (drawnLine_ < kPageLines && LineEntry(drawnLine_ + 1) != nullptr) {
        ++currentLine_;
      } else if (drawnLine_ == kPageLines) {
        key = 'N';
        currentLine_ = 1;
      }
    }
    if (key == 'U' || key == '8' || key == '-') {
      if (drawnLine_ > 1 && LineEntry(drawnLine_ - 1) != nullptr) {
        --currentLine_;
      } else if (drawnLine_ == 1 && currentPage_ > 1) {
        key = 'P';
        currentLine_ = kPageLines;
        fromUp = true;
      }
    }
    if (key == 'T' || key == '7') currentLine_ = 1;
    if (key == 'B' || key == '1') currentLine_ = linesOnPage_;
    if (key == 'R' || key == '5') stay_ = false;
    if ((key == 'N' || key == '3') && currentPage_ < AreaFiles.PageCount) {
      ++currentPage_;
      currentLine_ = 1;
      stay_ = false;
    }
    if (key == 'F' && currentPage_ > 1) {
      currentPage_ = 1;
      currentLine_ = 1;
      stay_ = false;
    }
    if ((key == 'P' || key == '9') && currentPage_ > 1) {
      --currentPage_;
      stay_ = false;
      if (!fromUp) currentLine_ = 1;
    }
    if (key == ' ') Tag();
    if (key == 'S') key = SlideShow();
    if (key == kEnter && !View()) return false;

    if (drawnLine_ != currentLine_ && drawnLine_ > 0) DrawLine(drawnLine_, Session.NormalForeground);
    return true;
  }

  void Help() {
    if (FileExists(Config.HelpFileName)) {
      DoorClearScreen();
      Session.PagingOn = true;
      DoorShowFile(Config.HelpFileName);
      // The page is drawn again over the help at once: give the caller
      // the time to read it first.
      PressAnyKey();
      stay_ = false;
    } else {
      BottomMessage("Help file does not exist!");
      DrawKeyLegend(AreaFiles.PageCount, currentPage_);
    }
  }

  // The SAUCE information of the file under the bar; afterwards the page is
  // drawn again with the bar where it was. Nothing happens on a description
  // line or for a file that cannot be opened.
  void Info() {
    FileEntry* e = LineEntry(drawnLine_);
    if (e == nullptr || e->Name.empty()) return;
    std::string_view directory = Folder(*e);
    if (!AreaFileAllowed(directory, e->Name)) return;
    if (!ShowSauceScreen(AreaFileName(directory, e->Name), e->Name)) return;
    PressAnyKey();
    stay_ = false;
  }

  void Tag() {
    FileEntry* e = LineEntry(drawnLine_);
    if (e == nullptr || e->Name.empty()) return;
    if (e->Unpacker != nullptr) {
      BottomMessage("That file cannot be tagged .. only displayed .. use <enter> key");
      DrawKeyLegend(AreaFiles.PageCount, currentPage_);
      return;
    }
    e->Tagged = !e->Tagged;
    tagCount_ += e->Tagged ? 1 : -1;
    drawnLine_ = 0;
  }

  // Shows a file of the area. One that cannot be opened, or whose name
  // would reach outside the area, is shown as a message on the legend
  // rows: the caller learns why the page came back, the log names the file.
  uint8_t Picture(const FileEntry& e, bool slideShow) {
    std::string_view directory = Folder(e);
    bool opened = false;
    uint8_t key = ' ';
    if (AreaFileAllowed(directory, e.Name)) {
      key = ShowPicture(AreaFileName(directory, e.Name), slideShow, &opened);
    } else {
      DoorLog("picture " + std::string(e.Name) + " in " + DoorLogFileName(directory) +
              ": refused, the name leads out of its area");
    }
    if (!opened) BottomMessage("I cannot open " + std::string(e.Name) + " .. sorry.");
    return key;
  }

  // Returns the key for the cases after it: Enter when there are no tags.
  uint8_t SlideShow() {
    uint8_t key = 'S';
    if (tagCount_ < 1) {
      key = kEnter;
    } else {
      for (FileEntry* e = AreaFiles.Head; e; e = e->Next) {
        if (!e->Tagged) continue;
        e->Tagged = false;
        uint8_t result = ' ';
        if (!e->Name.empty()) result = Picture(*e, true);
        drawnLine_ = 0;
        stay_ = false;
        if (result == 'A') break;
      }
    }
    tagCount_ = 0;
    for (FileEntry* e = AreaFiles.Head; e; e = e->Next) e->Tagged = false;
    if (!Session.LocalMode) DoorUpdateStatusLine();
    return key;
  }

  // False when the browser must end (the archive view set Leave).
  bool View() {
    FileEntry* e = LineEntry(drawnLine_);
    if (e == nullptr || e->Name.empty()) return true;
    if (e->Unpacker != nullptr) {
      bool allowed = AreaFileAllowed(context_.Area->Directory, e->Name);
      // The viewer reads the area's list again when it browsed the
      // contents: the entries and their tags are new.
      if (allowed && ViewArchive(context_, *e)) tagCount_ = 0;
      if (context_.Leave) return false;
    } else {
      Picture(*e, false);
      if (!Session.LocalMode) DoorUpdateStatusLine();
    }
    drawnLine_ = 0;
    stay_ = false;
    return true;
  }

  BrowseContext& context_;
  int currentPage_ = 1;
  int currentLine_ = 1;
  int drawnLine_ = 0;
  int linesOnPage_ = 0;
  int tagCount_ = 0;
  bool quit_ = false;
  bool stay_ = true;
};

}  // namespace

void FileBrowser(BrowseContext& context) { Browser(context).Run(); }

void DrawKeyLegend(int pageCount, int currentPage) {
  DoorGotoXY(1, kFirstLegendRow);
  DoorClearEol();
  WriteLegend("<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View <space>=Tag <?>=Help <Q>=Quit");
  DoorGotoXY(1, kSecondLegendRow);
  DoorClearEol();
  std::string second;
  if (pageCount > 1) {
    if (currentPage < pageCount) second += "<N>=Next Page ";
    if (currentPage > 1) second += "<P>=Prior Page ";
    if (currentPage > 2) second += "<F>=First Page ";
  }
  second += "<R>=Redisplay <S>=Slide Show";
  WriteLegend(second);
}

void BottomMessage(std::string_view text) {
  DoorGotoXY(1, kFirstLegendRow);
  DoorClearEol();
  DoorWriteLn(text);
  DoorClearEol();
  DoorWrite("Press any key to continue ....");
  BrowserKey();
}

void BottomNotice(std::string_view text) {
  DoorGotoXY(1, kFirstLegendRow);
  DoorClearEol();
  DoorWriteLn(text);
  DoorClearEol();
  DoorWrite("Please wait a moment ....");
}

void PressAnyKey() {
  DoorGotoXY(1, LastRow());
  DoorClearEol();
  DoorWrite("Press any key to continue ....");
  BrowserKey();
}

uint8_t BrowserKey() {
  plat::Keyboard& keys = *plat::Dev().keyboard;
  if (!Session.LocalMode || keys.Absent()) return DoorWaitKey();
  DoorResetIdle();
  while (!keys.KeyPressed()) {
    // The sysop's terminal can go while the browser waits (SIGHUP): the
    // session ends then, as at every other prompt, and frees its node.
    if (plat::HangupRequested()) Hooks.OnCarrierLost();
    DoorTimeCheck();
    DoorSleepForInput(-1);
  }
  uint8_t key = static_cast<uint8_t>(keys.ReadKey());
  DoorResetIdle();
  return key;
}

// The browser acts on a key 10 ms after it came. After ESC that is a real
// wait: the rest of a cursor key's sequence arrives meanwhile. After any
// other key the door acts at once while the caller's line holds what it
// sends until the time is up: the caller gets nothing sooner than before,
// and what sends nothing (a picture's file opened and its first blocks
// read and made ready) is done inside the wait instead of after it.
uint8_t ReadBrowserCommand() {
  constexpr int kKeyDelayMs = 10;
  uint8_t key = BrowserKey();
  if (key == kEsc || Session.LocalMode || !FossilHoldOutput(kKeyDelayMs)) plat::Dev().clock->Delay(kKeyDelayMs);
  if (key == 0 && Session.LocalMode) return ExtendedKeyCommand();
  if (key == kEsc) return CursorSequenceCommand();
  return Upper(key);
}
