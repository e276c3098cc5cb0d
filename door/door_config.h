// The door's settings and lists from its configuration file (Lumadex.ctl):
// the picture areas and their titles, the unpackers and the extensions each
// handles, the extensions to show or hide, and a few texts and file names.
#pragma once
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

#include "door/record_list.h"

// Bounds of the configuration's texts; a longer value is cut when stored.
constexpr size_t kConfigTextBound = 255;
constexpr size_t kArchiveDirBound = 80;
constexpr size_t kAreaDirectoryBound = 72;
constexpr size_t kAreaListFileBound = 80;
constexpr size_t kAreaDescriptionBound = 75;
constexpr size_t kUnpackerNameBound = 12;
constexpr size_t kUnpackerCommandBound = 80;
constexpr size_t kExtensionBound = 4;
constexpr int64_t kArchiveMaxMegabytes = 64;
constexpr int kArchiveMaxSeconds = 60;
constexpr int64_t kArchiveMaxFiles = 2000;

// Records are placed in the door's arena (or, for the temporary area of an
// archive, wherever their maker puts them); their texts use the same memory.
struct AreaRecord {
  explicit AreaRecord(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : Directory(memory), ListFile(memory), Description(memory) {}
  int16_t Number = 0;             // what the caller types in the area menu
  std::pmr::string Directory;     // upper case, no trailing backslash
  std::pmr::string ListFile;      // full name of the area's listing file
  AreaRecord* Next = nullptr;
  std::pmr::string Description;   // title; empty until a description line
  int Line = 0;                   // the configuration line that made it
};

struct UnpackerRecord {
  explicit UnpackerRecord(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : Name(memory), Command(memory) {}
  std::pmr::string Name;     // upper case, what USEUNPACKER lines refer to
  std::pmr::string Command;  // one batch line: %1 the archive, %2 the work directory
  UnpackerRecord* Next = nullptr;
  int Line = 0;              // the configuration line that made it
};

struct UseUnpackerRecord {
  explicit UseUnpackerRecord(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : Extension(memory) {}
  std::pmr::string Extension;          // ".ZIP": upper case, with its dot
  UnpackerRecord* Unpacker = nullptr;  // the unpacker for that extension
  UseUnpackerRecord* Next = nullptr;
};

struct ExtensionRecord {
  explicit ExtensionRecord(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : Extension(memory) {}
  std::pmr::string Extension;  // ".ANS": upper case, with its dot
  ExtensionRecord* Next = nullptr;
};

struct DoorConfig {
  std::string ClosingString;      // the door's last line to the caller
  std::string WelcomeFile;        // shown at start
  std::string UserAreaListFile;   // shown in place of the built-in area list
  std::string SysopAreaListFile;  // would replace it for the sysop (see SysopCaller)
  std::string HelpFileName;       // the browser's help file
  std::string ArchiveDir;         // work directory for unpacked archives (each node unpacks below it)
  // Bounds of one unpack: the bytes the node's work folder may hold, how
  // many files and folders, and how long the unpacker may run
  // (ARCHIVEMAXSIZE in megabytes, ARCHIVEMAXFILES, ARCHIVEMAXTIME in
  // seconds).
  int64_t ArchiveMaxBytes = kArchiveMaxMegabytes << 20;
  int64_t ArchiveMaxFiles = kArchiveMaxFiles;
  int ArchiveMaxSeconds = kArchiveMaxSeconds;
  std::string LogFile;            // the session log; "#" stands for the node
  // Where the settings came from, for the sysop's check: the file read and
  // the lines of the ARCHIVEDIR and LOGFILE that count (0: none).
  std::string FileRead;
  int ArchiveDirLine = 0;
  int LogFileLine = 0;
  bool NoDropDos = false;         // accepted; nothing reads it
  bool Paged = false;             // accepted; nothing reads it
  bool DebugMode = false;         // enables the browser's "*" key
  // Marks the caller as the sysop, which would make the area menu show
  // SysopAreaListFile. Nothing recognises the sysop, so it stays false.
  bool SysopCaller = false;
  // Descriptions made from the art's SAUCE records and the packs'
  // FILE_ID.DIZ (ARTDESCRIPTIONS).
  bool ArtDescriptions = false;
  // The area menu's F: a search through every area (FIND), and the folder
  // its index is kept in (FINDINDEX; none: every search reads the areas
  // afresh) and the line that named it.
  bool Find = false;
  std::string FindIndex;
  int FindIndexLine = 0;
  RecordList<AreaRecord> AreaList;
  RecordList<UnpackerRecord> UnpackerList;
  RecordList<UseUnpackerRecord> UseUnpackerList;
  RecordList<ExtensionRecord> IncludeList;
  RecordList<ExtensionRecord> ExcludeList;
};

extern DoorConfig Config;

// Every field to its default, and the kit's TimeOutFile emptied. The lists
// are forgotten, not freed: their records stay in the arena.
void ResetDoorConfig();

// Reads the configuration file fileName, applying each line in file order
// (DISPLAY lines are written as they are met), and returns only when at
// least one area was defined. Every fatal problem writes its message and
// ends the program through plat::Halt; a file that exists but cannot be
// read ends it through the run-time error report. Records are placed in
// memory (the door's arena unless a test gives another).
// Every problem is also reported by file and line (kit/config_report.h):
// those it stops on to standard error and the log; during a check every
// problem, unknown keywords too, and the reader goes on after each.
void ReadDoorConfig(std::string_view fileName);
void ReadDoorConfig(std::string_view fileName, std::pmr::memory_resource& memory);

// The log a configuration file names (its last LOGFILE line), without
// applying anything; "" when none or no such file. For a stop before the
// configuration was read.
std::string DoorConfigLogFile(std::string_view fileName);
