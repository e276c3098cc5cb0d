// Paged display of a text file (welcome screen, help file, area list, the
// time-out notice) to the caller and the local screen, in the variant that
// suits the caller's graphics level.
#pragma once
#include <string>
#include <string_view>

// The file DoorShowFile would show for name at the caller's graphics level,
// and whether it is a picture variant (.ANS or .ASC) that page prompts never
// interrupt. A name whose last component has a "." is taken as it stands;
// otherwise NAME.ANS, NAME.ASC, NAME are tried from the caller's level down.
// No variant found gives "ERROR" (in the current directory).
struct ShowFileChoice {
  std::string file;
  bool nonStop = false;
};
ShowFileChoice DoorChooseShowFile(std::string_view name);

// Shows the file character by character: Ctrl-S pauses until the next key,
// Ctrl-K or Ctrl-C stops, Ctrl-Z ends the text, and plain text pauses every
// 22 lines with "[C]ontinue,[S]top,[N]on-stop ? ". PagingOn and LocalAnsi
// are restored afterwards and the colour goes back to NormalForeground.
// Returns false (after the one-line "File ... missing - please inform
// sysop" message) when no variant could be opened; true otherwise. The
// screen is not cleared first.
bool DoorShowFile(std::string_view name);
