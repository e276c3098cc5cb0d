#include "kit/terminal_choice.h"

#include <array>
#include <cctype>
#include <string>

#include "kit/caller_client.h"
#include "kit/caller_stream.h"
#include "kit/fossil.h"
#include "kit/local_text.h"
#include "kit/session_log.h"
#include "kit/text_util.h"
#include "platform/devices.h"
#include "platform/telnet_parser.h"

namespace {

// A client answers at once; over a long way two round trips take a few
// hundred milliseconds. A client that never answers costs this once.
constexpr int kAnswerMs = 1500;
constexpr int kPollMs = 10;

struct TypeFamily {
  const char* prefix;  // lower case; a type that begins so
  TerminalFamily family;
  bool utf8;
};

// The first match counts, so longer names come before their prefixes.
constexpr std::array<TypeFamily, 27> kTypes = {{
    {"syncterm", TerminalFamily::kBbs, false},  {"cterm", TerminalFamily::kBbs, false},
    {"ansi", TerminalFamily::kBbs, false},      {"pcansi", TerminalFamily::kBbs, false},
    {"pc-ansi", TerminalFamily::kBbs, false},   {"netrunner", TerminalFamily::kBbs, false},
    {"mtelnet", TerminalFamily::kBbs, false},   {"avatar", TerminalFamily::kBbs, false},
    {"xterm", TerminalFamily::kVt, true},       {"screen", TerminalFamily::kVt, true},
    {"tmux", TerminalFamily::kVt, true},        {"rxvt-unicode", TerminalFamily::kVt, true},
    {"rxvt", TerminalFamily::kVt, false},       {"putty", TerminalFamily::kVt, true},
    {"linux", TerminalFamily::kVt, true},       {"alacritty", TerminalFamily::kVt, true},
    {"kitty", TerminalFamily::kVt, true},       {"foot", TerminalFamily::kVt, true},
    {"konsole", TerminalFamily::kVt, true},     {"gnome", TerminalFamily::kVt, true},
    {"vte", TerminalFamily::kVt, true},         {"iterm", TerminalFamily::kVt, true},
    {"wezterm", TerminalFamily::kVt, true},     {"st-", TerminalFamily::kVt, true},
    {"contour", TerminalFamily::kVt, true},     {"vt", TerminalFamily::kVt, false},
    {"dtterm", TerminalFamily::kVt, false},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TerminalFamily FamilyOfTerminalType(std::string_view type, bool& utf8) {
  std::string t = Lower(type);
  utf8 = false;
  if (t == "st") {
    utf8 = true;
    return TerminalFamily::kVt;
  }
  for (const TypeFamily& f : kTypes) {
    if (t.rfind(f.prefix, 0) == 0) {
      utf8 = f.utf8;
      return f.family;
    }
  }
  return TerminalFamily::kBbs;
}

void DoorChooseTerminal() {
  DoorSession& s = Session;
  s.VtCaller = s.Terminal == TerminalFamily::kVt;
  const plat::TelnetClientInfo* info = DoorCallerClient();
  if (info != nullptr) {
    plat::Line* line = FossilLine();
    int64_t until = plat::Dev().clock->MonotonicMs() + kAnswerMs;
    // The questions went out when the line opened; the answers come in
    // between the caller's first keys, which stay for the door to read.
    while (!info->typeSettled && line->Carrier() && plat::Dev().clock->MonotonicMs() < until) {
      line->Flush();
      if (!line->DataWaiting()) plat::Dev().clock->Delay(kPollMs);
    }
    s.CallerTermType = Bounded(info->type, kNameBound);
    s.CallerColumns = static_cast<int16_t>(info->columns);
    s.CallerRows = static_cast<int16_t>(info->rows);
  }
  // The client's own text: its control bytes are shown, not obeyed.
  std::string told = s.CallerTermType.empty() ? "none" : VisibleControls(s.CallerTermType);
  if (s.Terminal == TerminalFamily::kAuto && !s.CallerTermType.empty()) {
    bool utf8 = false;
    s.VtCaller = FamilyOfTerminalType(s.CallerTermType, utf8) == TerminalFamily::kVt;
    if (utf8 && !s.CharsetChosen) s.Utf8Caller = true;
  }
  if (info != nullptr || s.VtCaller) {
    std::string line = "Caller's terminal: " + told + ", " + (s.VtCaller ? "VT-style" : "BBS terminal") + ", " +
                       (s.Utf8Caller ? "UTF-8" : "CP437");
    DoorLocalWriteLn(line);
    DoorLog(line);
  }
  CallerStreamReset();
}
