#include "kit/kit_config.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kit/config_report.h"
#include "kit/drop/bbs_types.h"
#include "kit/local_text.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "kit/video.h"
#include "platform/files/dos_files.h"
#include "platform/files/exit_chain.h"
#include "platform/files/run_error.h"

namespace {

int16_t Number16(std::string_view text) { return static_cast<int16_t>(TextToNumber(text)); }

// The file being read and the number of its line, for the problems it
// reports.
std::string readingHost;
int readingLine = 0;

// A value the kit stops on: reported by file and line; in a check the
// reading goes on with the next line.
void BadValue(const std::string& line) {
  ConfigStopProblem(readingHost, readingLine, "Invalid Parameter, " + line);
  if (!ConfigChecking()) DoorConfigError(line);
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : cwd;
}

// SWAPFILENAME: a full path. Its "#" stays until the door knows its node
// number (a node it picks itself, or DOOR32.SYS's, comes after this file):
// the door puts the number in then. Host paths keep their letter case: the
// file system minds it.
std::string SwapPath(const std::string& value) {
  std::string path = value;
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                                    (path.size() > 1 && path[1] == ':'));
  if (!absolute) path = CurrentDirectory() + "/" + path;
  return Bounded(path, kFileNameBound);
}

void ApplyLine(const std::string& line) {
  auto [word, value] = SplitFirstWord(line);
  std::string key = UpperText(word);
  if (key.empty() || key == " ") return;
  DoorSession& s = Session;
  if (key == "QUIET") s.Quiet = true;
  else if (key == "MUSICINTRO") {
    std::string v = UpperText(value);
    if (v == "M") s.TuneIntro = MusicIntro::kAsFile;
    else if (v == "N") s.TuneIntro = MusicIntro::kN;
    else if (v == "BAR") s.TuneIntro = MusicIntro::kBar;
    else if (v == "OFF") s.TuneIntro = MusicIntro::kOff;
    else return BadValue(line);
  }
  else if (key == "FORCECOM" || key == "COMPORT") s.ComPort = static_cast<uint8_t>(TextToNumber(value));
  else if (key == "BAUD") s.LockedBaud = TextToNumber(value);
  else if (key == "COLOR") s.ColorScreen = true;
  else if (key == "MONO") s.ColorScreen = false;
  else if (key == "DIRECTVIDEO") {
    // The console model is the video memory; nothing to switch.
  } else if (key == "SYSOPFIRST") s.SysopFirstName = Bounded(value, kNameBound);
  else if (key == "SYSOPLAST") s.SysopLastName = Bounded(value, kNameBound);
  else if (key == "BBSNAME") s.BbsName = Bounded(value, kPathBound);
  else if (key == "BBSPATH") {
    std::string p = value;
    if (p.empty() || (p.back() != '\\' && p.back() != ':' && p.back() != '/')) p += p.find('/') != std::string::npos ? "/" : "\\";
    s.BbsPath = Bounded(p, kPathBound);
  } else if (key == "BBSTYPE") {
    uint8_t type = BbsTypeNamed(value);
    if (type == kBbsNone) return BadValue(line);
    s.BbsType = type;
  } else if (key == "STATUS") {
    if (value == "ON") s.StatusLineOn = true;
    else if (value == "OFF") s.StatusLineOn = false;
    else return BadValue(line);
  } else if (key == "ICECOLORS") {
    std::string v = UpperText(value);
    if (v == "ON") s.IceColors = true;
    else if (v == "OFF") s.IceColors = false;
    else return BadValue(line);
  } else if (key == "SYSOPSHELL") {
    std::string v = UpperText(value);
    if (v == "ON") s.SysopShellOn = true;
    else if (v == "OFF") s.SysopShellOn = false;
    else return BadValue(line);
  } else if (key == "CHATUSERCOLOR") s.ChatUserColor = Number16(value);
  else if (key == "CHATSYSOPCOLOR") s.ChatSysopColor = Number16(value);
  else if (key == "MAXTIME") s.MaxTime = Number16(value);
  else if (key == "MINTIME") s.MinTime = Number16(value);
  else if (key == "IDLETIME") s.IdleTime = Number16(value);
  else if (key == "STARFORE") s.StatusForeground = Number16(value);
  else if (key == "STATBACK") s.StatusBackground = Number16(value);
  else if (key == "FOREGROUND") s.NormalForeground = Number16(value);
  else if (key == "BACKGROUND") s.NormalBackground = Number16(value);
  else if (key == "HILIGHTCOLOR") s.HighlightColor = Number16(value);
  else if (key == "SWAPFILENAME") s.SwapFileName = SwapPath(value);
  else if (key == "PROMPTCOLOR") {
    std::string rest = value;
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
      auto [n, more] = SplitFirstWord(rest);
      s.PromptColors[i] = Number16(n);
      rest = more;
    }
  } else if (key == "FILTERALLOW") s.FilterAllowed = true;
  else if (key == "43LINE") s.Lines43 = true;
  else if (key == "25EXIT") s.Restore25OnExit = true;
  else if (key == "NOTIME") s.TimeOutFile = Bounded(value, kFileNameBound);
  else if (key == "REMAPFORE" || key == "REMAPBACK") {
    auto [from, to] = SplitFirstWord(value);
    int f = TextToNumber(from), t = TextToNumber(to);
    int limit = key == "REMAPFORE" ? 15 : 7;
    if (f < 0 || f > limit || t < 0 || t > limit) return;
    if (key == "REMAPFORE") s.ForegroundRemap[f] = static_cast<uint8_t>(t);
    else s.BackgroundRemap[f] = static_cast<uint8_t>(t);
  } else if (key == "COMDEVICE") s.ComDevice = value;
  else if (key == "EMULATEBAUD") {
    // A rate in bits a second; anything but digits is refused rather than
    // read as 0 (no pause at all).
    std::string_view v = value;
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    bool digits = !v.empty() && v.size() <= 9;
    for (char c : v) digits = digits && c >= '0' && c <= '9';
    if (digits) s.EmulateBaud = TextToNumber(v);
    else return BadValue(line);
  }
  else if (key == "CHARSET") {
    std::string v = UpperText(value);
    if (v == "UTF8" || v == "UTF-8") s.Utf8Caller = true;
    else if (v == "CP437") s.Utf8Caller = false;
    else return BadValue(line);
    s.CharsetChosen = true;
  } else if (key == "TERMINAL") {
    std::string v = UpperText(value);
    if (v == "BBS") s.Terminal = TerminalFamily::kBbs;
    else if (v == "VT") s.Terminal = TerminalFamily::kVt;
    else if (v == "AUTO") s.Terminal = TerminalFamily::kAuto;
    else return BadValue(line);
    s.VtCaller = s.Terminal == TerminalFamily::kVt;
  } else {
    if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] != ';')
      ConfigNotice(readingHost, readingLine, "unknown keyword " + key + " (the line is ignored)");
    if (Hooks.OnUnknownKeyword) Hooks.OnUnknownKeyword(line);
  }
}

}  // namespace

std::string KitConfigVariant(std::string_view name, int node) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string v(name);
  v[dot - 1] = static_cast<char>('0' + node % 10);
  return v;
}

void DoorConfigError(std::string_view line) {
  DoorLocalWriteLn("\a\a\a");
  DoorLocalWriteLn("Invalid Parameter, " + std::string(line));
  DoorLocalWriteLn("\a\a\a");
  plat::Halt(0);
}

void DoorReadKitConfig(std::string_view name) {
  std::string chosen;
  std::string variant = KitConfigVariant(name, Session.NodeNumber);
  if (!variant.empty() && FileExists(variant)) chosen = variant;
  else if (FileExists(name)) chosen = std::string(name);
  if (chosen.empty()) {
    std::string problem = "the kit configuration file is missing";
    if (!variant.empty()) problem += " (and so is " + variant + ")";
    ConfigStopProblem(name, 0, problem);
    if (ConfigChecking()) return;
    DoorLocalWriteLn("\a\a\aConfiguration file, " + std::string(name) + ", is missing!\a\a\a");
    plat::Halt(0);
  }
  std::string host = plat::HostPath(chosen);
  // A FIFO or a device at the name would hold the door (and --check) for
  // ever, or feed it without end: only a regular file is read.
  std::error_code kind;
  if (std::filesystem::status(host, kind).type() != std::filesystem::file_type::regular && !kind &&
      std::filesystem::exists(host, kind)) {
    ConfigStopProblem(host, 0, "cannot be read: not a regular file");
    if (ConfigChecking()) return;
    plat::RunError(plat::kAccessDenied, host);
  }
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    ConfigStopProblem(host, 0, std::string("cannot be read: ") + std::strerror(errno));
    if (ConfigChecking()) return;
    plat::RunError(plat::IoErrorFromErrno(errno), host);
  }
  readingHost = host;
  readingLine = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++readingLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ApplyLine(line);
  }
  readingLine = 0;
  if (in.bad()) plat::RunError(plat::kDiskReadError, host);
  if (ConfigChecking()) return;
  if (Session.Lines43) {
    Session.ScreenLines = 43;
    Video43Lines();
  }
}
