#include "door/door_config.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/config_words.h"
#include "door/text_file.h"
#include "kit/config_report.h"
#include "kit/input.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/arena.h"
#include "platform/devices.h"
#include "platform/files/dos_files.h"
#include "platform/files/exit_chain.h"
#include "platform/files/run_error.h"

DoorConfig Config;

namespace {

constexpr size_t kConfigLineBound = 255;
constexpr int kEofWaitMs = 3000;

// The file being read and where in it, for the problems it reports.
std::string readingHost;
TextFileReader* reading = nullptr;
int Line() { return reading ? reading->LineNumber() : 0; }

void Notice(std::string_view text) { ConfigNotice(readingHost, Line(), text); }
// A problem the door stops on: true in a check (the reader goes on after
// the line), else reported and the caller shows its message and halts.
bool StopProblem(std::string_view text, int line) {
  ConfigStopProblem(readingHost, line, text);
  return ConfigChecking();
}

template <class Record>
Record* NewRecord(std::pmr::memory_resource& memory) {
  void* place = memory.allocate(sizeof(Record), alignof(Record));
  return new (place) Record(&memory);
}

std::string Upper(std::string_view text, size_t bound) { return Bounded(UpperText(text), bound); }

// The next line that holds anything but blanks and is not a comment (its
// first non-blank is ";"), as read, leading blanks included; nothing when
// the file has no such line left. The last line of a file counts whether or
// not a line end follows it.
std::optional<std::string> ReadConfigLine(TextFileReader& file) {
  while (!file.Eof()) {
    std::string line = file.ReadLine(kConfigLineBound);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] != ';') return line;
  }
  return std::nullopt;
}

// Waits for Enter on the local keyboard (there is none when headless).
void WaitLocalEnter() {
  if (plat::Dev().keyboard->Absent()) return;
  for (;;) {
    int k = DoorLocalKey();
    if (k == 0) plat::Dev().keyboard->ReadKey();  // an extended key
    else if (k == '\r' || k == '\n') break;
  }
  DoorLocalWriteLn("");
}

// The end of the file met inside a table: the sysop is told locally and
// gets time to read it.
void EofInTable(std::string_view message, std::string_view table) {
  Notice(std::string("the file ends inside the ") + std::string(table) + " (no end line)");
  if (ConfigChecking()) return;
  DoorLocalWrite(message);
  DoorLocalWriteLn("\a\a");
  plat::Dev().clock->Delay(kEofWaitMs);
}

AreaRecord* MakeArea(std::string_view line, std::pmr::memory_resource& memory) {
  std::vector<std::string> words = SplitWords(line);
  words.resize(words.size() < 3 ? 3 : words.size());
  AreaRecord* area = NewRecord<AreaRecord>(memory);
  area->Number = static_cast<int16_t>(TextToNumber(words[0]));
  std::string dir = Upper(words[1], kAreaDirectoryBound);
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  area->Directory = dir;
  std::string list;
  if (words[2].empty()) {
    list = dir + "\\Files.BBS";
  } else {
    // The listing is taken whole, up to the bound of a listing name: a
    // DOS name would fit in 12 characters, but a path (D:\LISTS\ART.LST,
    // /srv/bbs/lists/art.lst) or a long Linux name cut there names a file
    // that is not there. A word with a separator or a drive is a path of
    // its own; any other is a name in the area's folder.
    std::string name = Upper(words[2], kAreaListFileBound);
    if (name.find_first_of("\\/:") == std::string::npos) list = dir + "\\" + name;
    else list = name;
  }
  area->ListFile = Bounded(list, kAreaListFileBound);
  return area;
}

void ReadAreaTable(TextFileReader& file, std::pmr::memory_resource& memory) {
  for (;;) {
    std::optional<std::string> line = ReadConfigLine(file);
    if (!line) return EofInTable("EOF during Area Table", "AREATABLE");
    if (UpperText(SplitFirstWord(*line).first) == "ENDAREATABLE") return;
    AreaRecord* area = MakeArea(*line, memory);
    area->Line = Line();
    Config.AreaList.Append(area);
  }
}

void ReadDescTable(TextFileReader& file) {
  for (;;) {
    std::optional<std::string> line = ReadConfigLine(file);
    if (!line) return EofInTable("EOF During Desc Table", "DESCTABLE");
    auto [first, title] = SplitFirstWord(*line);
    if (UpperText(first) == "ENDDESCTABLE") return;
    int16_t number = static_cast<int16_t>(TextToNumber(first));
    bool found = false;
    for (AreaRecord* a = Config.AreaList.Head; a && !found; a = a->Next) {
      if (a->Number == number) {
        a->Description = Bounded(title, kAreaDescriptionBound);
        found = true;
      }
    }
    if (!found) Notice("a title for area " + first + ", which no area line above defines");
  }
}

void AddUnpacker(std::string_view value, std::pmr::memory_resource& memory) {
  auto [name, command] = SplitFirstWord(value);
  if (name.empty()) return;
  UnpackerRecord* u = NewRecord<UnpackerRecord>(memory);
  u->Name = Upper(name, kUnpackerNameBound);
  u->Command = Bounded(command, kUnpackerCommandBound);
  u->Line = Line();
  if (u->Command.empty()) Notice("UNPACKER " + std::string(u->Name) + " has no command");
  Config.UnpackerList.Append(u);
}

void AddUseUnpacker(std::string_view value, std::pmr::memory_resource& memory) {
  if (Config.UnpackerList.Empty()) {
    if (StopProblem("USEUNPACKER before any UNPACKER line", Line())) return;
    DoorLocalWriteLn("You don't have any UNPACKERs defined ....");
    DoorLocalWriteLn("The UNPACKER lines must appear before the USEUNPACKER lines");
    DoorLocalWrite("Press any key to exit Lumadex ....");
    WaitLocalEnter();
    plat::Halt(1);
  }
  std::vector<std::string> words = SplitWords(value);
  if (words.size() < 2) return;
  std::string name = UpperText(words[0]);
  UnpackerRecord* found = nullptr;
  for (UnpackerRecord* u = Config.UnpackerList.Head; u; u = u->Next)
    if (std::string_view(u->Name) == name) found = u;
  if (!found) {
    if (StopProblem("USEUNPACKER names " + name + ", which no UNPACKER line above defines", Line())) return;
    DoorWriteLn("Packer name " + name + " is not defined.\a\a");
    plat::Halt(1);
  }
  for (size_t i = 1; i < words.size(); ++i) {
    UseUnpackerRecord* use = NewRecord<UseUnpackerRecord>(memory);
    use->Extension = Upper(words[i], kExtensionBound);
    use->Unpacker = found;
    Config.UseUnpackerList.Append(use);
  }
}

void AddExtensions(RecordList<ExtensionRecord>& list, const RecordList<ExtensionRecord>& other,
                   std::string_view value, std::pmr::memory_resource& memory) {
  if (!other.Empty()) {
    if (StopProblem("INCLUDE and EXCLUDE in one file: only one of them may be used", Line())) return;
    DoorWriteLn("\a\aYou can't use INCLUDE & EXCLUDE");
    plat::Halt(1);
  }
  for (const std::string& word : SplitWords(value)) {
    ExtensionRecord* e = NewRecord<ExtensionRecord>(memory);
    e->Extension = Upper(word, kExtensionBound);
    list.Append(e);
  }
}

void SetPaged(const std::string& value) {
  if ((!value.empty() && value[0] == 'Y') || value == "ON") Config.Paged = true;
  else if ((!value.empty() && value[0] == 'N') || value == "OFF") Config.Paged = false;
}

// A whole number from 1 to most; anything else leaves the bound as it was.
void SetBound(const std::string& key, const std::string& value, int64_t most, int64_t scale, int64_t& bound) {
  std::string word = SplitFirstWord(value).first;
  bool number = !word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos;
  int64_t n = number ? std::stoll(word) : 0;
  if (n >= 1 && n <= most) {
    bound = n * scale;
    return;
  }
  Notice(key + " " + value + ": not a whole number from 1 to " + std::to_string(most) + "; the setting before stays");
}

// ON or OFF (YES or NO); anything else is told and leaves the setting.
void SetSwitch(const std::string& key, const std::string& value, bool& setting) {
  std::string word = UpperText(SplitFirstWord(value).first);
  if (word == "ON" || word == "YES") setting = true;
  else if (word == "OFF" || word == "NO") setting = false;
  else Notice(key + " " + value + ": not ON or OFF; the setting before stays");
}

void ApplyKeyword(const std::string& key, const std::string& value, std::pmr::memory_resource& memory) {
  if (key == "NOTIME") Session.TimeOutFile = Bounded(value, kFileNameBound);
  else if (key == "CLOSINGSTRING") Config.ClosingString = Bounded(value, kConfigTextBound);
  else if (key == "DISPLAY") {
    if (!ConfigChecking()) DoorWrite(value);
  } else if (key == "DISPLAYLN") {
    if (!ConfigChecking()) DoorWriteLn(value);
  }
  else if (key == "WELCOME") Config.WelcomeFile = Bounded(value, kConfigTextBound);
  else if (key == "USERAREALIST") Config.UserAreaListFile = Bounded(value, kConfigTextBound);
  else if (key == "SYSOPAREALIST") Config.SysopAreaListFile = Bounded(value, kConfigTextBound);
  else if (key == "NODROPDOS") Config.NoDropDos = true;
  else if (key == "HELPFILENAME") Config.HelpFileName = Bounded(value, kConfigTextBound);
  else if (key == "ARCHIVEDIR") {
    Config.ArchiveDir = Bounded(value, kArchiveDirBound);
    Config.ArchiveDirLine = Line();
  } else if (key == "ARCHIVEMAXSIZE") SetBound(key, value, 1 << 20, 1 << 20, Config.ArchiveMaxBytes);
  else if (key == "ARCHIVEMAXFILES") SetBound(key, value, 1000000, 1, Config.ArchiveMaxFiles);
  else if (key == "ARCHIVEMAXTIME") {
    int64_t seconds = Config.ArchiveMaxSeconds;
    SetBound(key, value, 24 * 3600, 1, seconds);
    Config.ArchiveMaxSeconds = static_cast<int>(seconds);
  } else if (key == "UNPACKER") AddUnpacker(value, memory);
  else if (key == "USEUNPACKER") AddUseUnpacker(value, memory);
  else if (key == "INCLUDE") AddExtensions(Config.IncludeList, Config.ExcludeList, value, memory);
  else if (key == "EXCLUDE") AddExtensions(Config.ExcludeList, Config.IncludeList, value, memory);
  else if (key == "PAGED" || key == "PAGING") SetPaged(value);
  else if (key == "DEBUG") Config.DebugMode = true;
  else if (key == "LOGFILE") {
    Config.LogFile = Bounded(value, kConfigTextBound);
    Config.LogFileLine = Line();
  } else if (key == "ARTDESCRIPTIONS") SetSwitch(key, value, Config.ArtDescriptions);
  else if (key == "FIND") SetSwitch(key, value, Config.Find);
  else if (key == "FINDINDEX") {
    Config.FindIndex = Bounded(value, kConfigTextBound);
    Config.FindIndexLine = Line();
  } else Notice("unknown keyword " + key + " (the line is ignored)");
}

}  // namespace

void ResetDoorConfig() {
  Config = DoorConfig{};
  Config.HelpFileName = "LUMAHELP";
  Session.TimeOutFile.clear();
}

void ReadDoorConfig(std::string_view fileName) { ReadDoorConfig(fileName, plat::DoorArena()); }

void ReadDoorConfig(std::string_view fileName, std::pmr::memory_resource& memory) {
  readingHost = std::string(fileName);
  reading = nullptr;
  if (!FileExists(fileName)) {
    if (StopProblem("the door's configuration file is missing", 0)) return;
    DoorWriteLn("**** Error, Cannot find param file, " + std::string(fileName) + ". Program halted.");
    plat::Halt(0);
  }
  std::string host = plat::HostPath(fileName);
  TextFileReader file;
  if (!file.Open(host)) {
    if (StopProblem(std::string("cannot be read: ") + std::strerror(errno), 0)) return;
    plat::RunError(plat::IoErrorFromErrno(errno), host);
  }
  readingHost = host;
  Config.FileRead = host;
  reading = &file;
  try {
    while (std::optional<std::string> next = ReadConfigLine(file)) {
      const std::string& line = *next;
      if (line.size() < 2) continue;
      auto [key, value] = SplitFirstWord(line);
      key = UpperText(key);
      if (key == "AREATABLE") ReadAreaTable(file, memory);
      else if (key == "DESCTABLE") ReadDescTable(file);
      else ApplyKeyword(key, value, memory);
    }
  } catch (const std::bad_alloc&) {
    // Only a configuration larger than the whole arena gets here.
    throw std::runtime_error(host + ": the door's memory is full");
  }
  file.Close();
  reading = nullptr;
  if (Config.AreaList.Empty() && !StopProblem("no areas: an AREATABLE with at least one area line is needed", 0)) {
    DoorWriteLn("\a\a\aNo Areas specified ... Door Halted");
    plat::Halt(0);
  }
  if (!Config.UseUnpackerList.Empty() && Config.ArchiveDir.empty() &&
      !StopProblem("USEUNPACKER lines without an ARCHIVEDIR to unpack into", 0)) {
    DoorWriteLn("\a\a\aPACKERS are used without an ARCHIVEDIR");
    plat::Halt(0);
  }
}

std::string DoorConfigLogFile(std::string_view fileName) {
  std::string log;
  if (!FileExists(fileName)) return log;
  TextFileReader file;
  if (!file.Open(plat::HostPath(fileName))) return log;
  while (std::optional<std::string> line = ReadConfigLine(file)) {
    auto [key, value] = SplitFirstWord(*line);
    if (UpperText(key) == "LOGFILE") log = Bounded(value, kConfigTextBound);
  }
  return log;
}
