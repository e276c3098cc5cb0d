// The one in-memory list of the area being browsed: one FileEntry per kept
// line of the area's listing file, cut into pages of 20 lines, and a title.
#pragma once
#include <cstddef>
#include <memory_resource>
#include <string>

struct AreaRecord;
struct UnpackerRecord;
namespace plat {
class Arena;
}

constexpr int kPageLines = 20;
constexpr size_t kEntryTextBound = 79;
constexpr size_t kListTitleBound = 255;

// One kept line of the listing file, placed in the door's arena.
struct FileEntry {
  explicit FileEntry(std::pmr::memory_resource* memory) : Name(memory), Text(memory) {}
  bool Tagged = false;                 // tagged for the slide show; false when read
  bool ArtLooked = false;              // its art was asked for a description (ARTDESCRIPTIONS)
  std::pmr::string Name;               // the file's name; empty for a line that is no file entry
  std::pmr::string Text;               // the line as shown (at most 79 characters, " (a)" for an archive)
  FileEntry* Prev = nullptr;
  FileEntry* Next = nullptr;
  UnpackerRecord* Unpacker = nullptr;  // set for an archive: the unpacker that opens it
  // The area the file lies in when that is not the one browsed (the hits
  // of a search come from every area); nullptr: the browsed area's.
  const AreaRecord* Area = nullptr;
};

struct FileList {
  FileEntry* Head = nullptr;  // none when the list is empty
  FileEntry* Tail = nullptr;
  // PageTable[k - 1] is the first entry of page k. The table grows with the
  // list, so a list has as many pages as the arena has room for.
  FileEntry** PageTable = nullptr;
  int PageCount = 0;          // 0 for an empty list
  std::string ListTitle;      // shown at the top of the browser

  // The first entry of page (1 to PageCount); nullptr for any other page.
  FileEntry* PageFirst(int page) const {
    return page >= 1 && page <= PageCount ? PageTable[page - 1] : nullptr;
  }

  // Where the list lives: the arena and its mark when the list was begun.
  plat::Arena* Memory = nullptr;
  size_t MemoryMark = 0;
  int PageCapacity = 0;
};

// The list of the area being browsed (only one exists at a time).
extern FileList AreaFiles;
