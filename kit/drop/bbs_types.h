// Who is calling: one table of the BBS types, each with its BBSTYPE words
// and its reader (a drop file, or the command line for LINE-A and LINE-B),
// and the one place that reads the source BbsType names, reports a source
// that cannot be read and applies what it says to the session. Adding a
// drop file is one reader (kit/drop/) and one row of the table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The numbers BbsType keeps for each type (3 is no type: it was a BBS the
// kit stopped reading).
enum BbsKind : uint8_t {
  kBbsNone = 0,
  kBbsLineA = 1,
  kBbsLineB = 2,
  kBbsPcb12 = 4,
  kBbsWwiv = 5,
  kBbsQuick = 6,
  kBbsRbbs = 7,
  kBbsPhoenix = 8,
  kBbsWildcat = 9,
  kBbsPcb14 = 10,
  kBbsOpus = 11,
  kBbsGt = 12,
  kBbsRa = 13,
  kBbsGenesis = 14,
  kBbsDoorSys = 15,
  kBbsDoor32 = 16,
};

// The type a BBSTYPE word names (compared exactly, letter case included),
// or kBbsNone.
uint8_t BbsTypeNamed(std::string_view word);

// The drop file a type reads for a node, as the table names it; "" for the
// types that take the caller from the command line and for no type.
std::string BbsTypeDropFile(uint8_t type, int node);

// Caller mode of DoorStart. Before the call DoorStart has set its start
// values (TimeLeft 10, MinTime 2, ...), run DoorSetDefaults and
// DoorReadKitConfig (so BbsType, BbsPath, COMPORT, COMDEVICE and the
// configured names are in place) and refused BbsType 0 and 3; DoorParams
// holds the command line. This reads the one source BbsType names and sets
// the caller's fields it carries; the others keep their values. Every
// failure writes its message on the local screen and ends the program
// (Halt, or the run-time error report for a broken file). A type with no
// reader ends with "^G^GInvalid BBS Software type" and 255.
// After it DoorStart applies MAXTIME, keeps Graphics within 1..3, sets
// LocalAnsi for a local session, calls DoorShowComPortInfo and checks
// MINTIME.
void DoorReadCallerData();

// The same for the type given rather than BbsType's.
void DoorReadCallerDataOf(uint8_t type);
