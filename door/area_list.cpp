#include "door/area_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_state.h"
#include "door/pack_description.h"
#include "door/text_file.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/text_util.h"
#include "platform/arena.h"
#include "platform/files/dos_files.h"

FileList AreaFiles;

namespace {

constexpr size_t kListLineBound = 128;
constexpr int kFirstPageTable = 50;

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A line that begins a file entry names a file; one that begins with "!"
// also starts an entry for the include/exclude rule. Every other line
// continues the entry above it.
bool IsFileEntry(const std::string& line) { return !line.empty() && IsLetterOrDigit(line[0]); }
bool StartsEntry(const std::string& line) { return IsFileEntry(line) || (!line.empty() && line[0] == '!'); }

bool InList(const RecordList<ExtensionRecord>& list, std::string_view ext) {
  for (const ExtensionRecord* e = list.Head; e; e = e->Next)
    if (std::string_view(e->Extension) == ext) return true;
  return false;
}

// The include/exclude test on a line as read: whether it (and the lines
// that continue it) is hidden. Only a line that begins with a name of at
// most 13 characters with a dot in its first 9 is judged; any other line
// is kept. A line without a blank gets one appended, as the test reads the
// extension up to the first blank.
bool HiddenByExtension(std::string& line) {
  size_t d = line.find('.');
  d = d == std::string::npos ? 0 : d + 1;
  size_t b = line.find(' ');
  if (b == std::string::npos) {
    line += ' ';
    b = line.size();
  } else {
    b += 1;
  }
  if (!(d > 0 && d < 10 && d < b && b < 14)) return false;
  std::string ext = Bounded(UpperText(std::string_view(line).substr(d - 1, b - d)), kExtensionBound);
  if (!Config.IncludeList.Empty()) return !InList(Config.IncludeList, ext);
  return InList(Config.ExcludeList, ext);
}

// The unpacker for a file name: the last UseUnpackerRecord whose extension
// equals the name's (from its first dot, at most 4 characters, case as
// written).
UnpackerRecord* UnpackerFor(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string_view ext = name.substr(dot, kExtensionBound);
  UnpackerRecord* found = nullptr;
  for (UseUnpackerRecord* u = Config.UseUnpackerList.Head; u; u = u->Next)
    if (std::string_view(u->Extension) == ext) found = u->Unpacker;
  return found;
}

FileEntry* MakeEntry(const std::string& line, plat::Arena& arena) {
  FileEntry* entry = new (arena.allocate(sizeof(FileEntry), alignof(FileEntry))) FileEntry(&arena);
  entry->Text.assign(line, 0, kEntryTextBound);
  if (IsFileEntry(line)) {
    // The whole name up to the first blank: names of other systems
    // (AmigaFax1_42.lha) are longer than DOS's twelve characters.
    entry->Name.assign(line, 0, line.find(' '));
    entry->Unpacker = UnpackerFor(entry->Name);
    if (entry->Unpacker) {
      entry->Text += " (a)";
      if (entry->Text.size() > kEntryTextBound) entry->Text.resize(kEntryTextBound);
    }
  }
  return entry;
}

FileEntry* MakeDescriptionLine(const std::string& line, plat::Arena& arena) {
  FileEntry* entry = new (arena.allocate(sizeof(FileEntry), alignof(FileEntry))) FileEntry(&arena);
  entry->Text.assign(line, 0, kEntryTextBound);
  return entry;
}

// Room for one more page; the old table stays in the arena until the list
// is released.
void GrowPageTable(FileList& list, plat::Arena& arena) {
  if (list.PageCount < list.PageCapacity) return;
  int capacity = list.PageCapacity ? list.PageCapacity * 2 : kFirstPageTable;
  auto* table = static_cast<FileEntry**>(arena.allocate(sizeof(FileEntry*) * capacity, alignof(FileEntry*)));
  if (list.PageCount) std::memcpy(table, list.PageTable, sizeof(FileEntry*) * list.PageCount);
  list.PageTable = table;
  list.PageCapacity = capacity;
}

// What an uploader wrote (the listing and title inside an archive) is
// shown with its control bytes visible; the sysop's own listings keep
// theirs, as sysops colour their descriptions.
std::string AsShown(std::string line) { return InsideArchive ? VisibleControls(line) : line; }

std::string TitleFor(const AreaRecord& area) {
  std::string dirFile = std::string(area.Directory) + "\\DIR.BBS";
  if (FileExists(dirFile)) {
    TextFileReader file;
    file.Watch(DoorCarrierOk);
    // The title file may have come out of an archive: a link out of the
    // area, or a FIFO, is no title.
    if (file.Open(plat::HostPath(dirFile), plat::Confine::kFolder)) {
      std::string first = AsShown(file.ReadLine(kListTitleBound));
      if (!first.empty()) return first.substr(0, kListTitleBound);
    }
  }
  return std::string(area.Description);
}

// A folder or listing named in the sysop's Linux way (a path with a slash:
// /srv/bbs/art, art/ansi) joined to a name with DOS's backslash is shown
// with slashes throughout; a DOS name keeps its backslashes.
std::string ShownPath(std::string_view path) {
  std::string shown(path);
  if (shown.find('/') != std::string::npos) std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

void WaitForKey() {
  DoorWrite("Press <Enter> to continue");
  DoorReadKey();
}

}  // namespace

bool ReadAreaList(BrowseContext& context) { return ReadAreaList(context, plat::DoorArena()); }

bool ReadAreaList(BrowseContext& context, plat::Arena& arena) {
  const AreaRecord& area = *context.Area;
  FileList& list = AreaFiles;
  list.Head = list.Tail = nullptr;
  list.PageTable = nullptr;
  list.PageCount = list.PageCapacity = 0;
  list.Memory = &arena;
  list.MemoryMark = arena.Mark();
  TextFileReader file;
  // A caller who hangs up while a huge listing is read is not kept waiting
  // for its end.
  file.Watch(DoorCarrierOk);
  // Only a regular file that lies in its folder is a listing: one that an
  // uploaded archive links to /etc/shadow is a listing the area has not.
  if (!file.Open(plat::HostPath(area.ListFile), plat::Confine::kFolder)) {
    DoorWriteLn(ShownPath(area.Directory) + " has no " + ShownPath(area.ListFile));
    WaitForKey();
    return false;
  }
  bool filter = !Config.IncludeList.Empty() || !Config.ExcludeList.Empty();
  bool skip = false;
  int lineOnPage = kPageLines;  // the first kept line opens page 1
  long kept = 0;
  bool full = false;
  // An unpacked pack's own description stands above its contents, as lines
  // that name no file.
  std::vector<std::string> description;
  if (Config.ArtDescriptions && InsideArchive) description = PackDescription(area.Directory);
  size_t described = 0;
  while (described < description.size() || !file.Eof()) {
    bool ownLine = described < description.size();
    std::string line = ownLine ? description[described++] : AsShown(file.ReadLine(kListLineBound));
    if (!ownLine) {
      if (StartsEntry(line)) skip = false;
      if (!skip && filter) skip = HiddenByExtension(line);
      if (skip) continue;
    }
    try {
      FileEntry* entry = ownLine ? MakeDescriptionLine(line, arena) : MakeEntry(line, arena);
      bool opensPage = lineOnPage >= kPageLines;
      if (opensPage) GrowPageTable(list, arena);
      entry->Prev = list.Tail;
      if (list.Tail) list.Tail->Next = entry;
      else list.Head = entry;
      list.Tail = entry;
      if (opensPage) {
        list.PageTable[list.PageCount++] = entry;
        lineOnPage = 0;
      }
      ++lineOnPage;
      ++kept;
    } catch (const std::bad_alloc&) {
      full = true;
      break;
    }
  }
  bool cut = file.Cut();
  file.Close();
  list.ListTitle = TitleFor(area);
  if (cut && !full) {
    // Past the bounds of a text file (a listing of gigabytes, a line that
    // never ends) there is no listing: what came before it is shown.
    DoorLog("listing " + std::string(area.ListFile) + " read only to its first " + IntToText(kept) +
            " lines: it is larger than a listing can be");
    DoorWriteLn("Only the first " + IntToText(kept) + " lines of " + std::string(area.ListFile) + " are read.");
    WaitForKey();
  }
  if (full) {
    DoorWriteLn("Only the first " + IntToText(kept) + " lines of " + std::string(area.ListFile) +
                " fit in memory.");
    WaitForKey();
  }
  return true;
}

void FreeAreaList() {
  FileList& list = AreaFiles;
  // The entries' memory is the arena's from the list's mark on.
  if (list.Memory) list.Memory->Release(list.MemoryMark);
  list.Memory = nullptr;
  list.Head = list.Tail = nullptr;
  list.PageTable = nullptr;
  list.PageCount = list.PageCapacity = 0;
}

namespace {

std::string Trimmed(std::string_view text) {
  size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return "";
  size_t to = text.find_last_not_of(' ');
  return std::string(text.substr(from, to + 1 - from));
}

void AppendDescription(std::string& description, std::string_view text) {
  std::string part = Trimmed(text);
  if (part.empty()) return;
  if (!description.empty()) description += ' ';
  description += part;
}

}  // namespace

bool ReadListedFiles(const std::string& listingHost, std::vector<ListedFile>& out) {
  TextFileReader file;
  if (!file.Open(listingHost, plat::Confine::kFolder)) return false;
  bool filter = !Config.IncludeList.Empty() || !Config.ExcludeList.Empty();
  bool skip = false;
  ListedFile* current = nullptr;
  while (!file.Eof()) {
    std::string line = file.ReadLine(kListLineBound);
    if (StartsEntry(line)) {
      skip = false;
      current = nullptr;
    }
    if (!skip && filter) skip = HiddenByExtension(line);
    if (skip) continue;
    if (IsFileEntry(line)) {
      size_t blank = line.find(' ');
      std::string name = line.substr(0, blank);
      if (UnpackerFor(name) != nullptr) continue;
      current = &out.emplace_back();
      current->Name = std::move(name);
      if (blank != std::string::npos) AppendDescription(current->Description, std::string_view(line).substr(blank));
    } else if (current != nullptr) {
      AppendDescription(current->Description, line);
    }
  }
  return true;
}

void BeginAreaList(plat::Arena& arena, std::string_view title) {
  FileList& list = AreaFiles;
  list.Head = list.Tail = nullptr;
  list.PageTable = nullptr;
  list.PageCount = list.PageCapacity = 0;
  list.Memory = &arena;
  list.MemoryMark = arena.Mark();
  list.ListTitle = std::string(title);
}

FileEntry* AddListLine(std::string_view text, std::string_view name, const AreaRecord* area) {
  FileList& list = AreaFiles;
  plat::Arena& arena = *list.Memory;
  FileEntry* entry = new (arena.allocate(sizeof(FileEntry), alignof(FileEntry))) FileEntry(&arena);
  entry->Text.assign(text.substr(0, kEntryTextBound));
  entry->Name.assign(name);
  entry->Area = area;
  entry->ArtLooked = true;  // its line already says what the search found
  long count = 0;
  for (const FileEntry* e = list.PageFirst(list.PageCount); e; e = e->Next) ++count;
  bool opensPage = list.PageCount == 0 || count >= kPageLines;
  if (opensPage) GrowPageTable(list, arena);
  entry->Prev = list.Tail;
  if (list.Tail) list.Tail->Next = entry;
  else list.Head = entry;
  list.Tail = entry;
  if (opensPage) list.PageTable[list.PageCount++] = entry;
  return entry;
}
