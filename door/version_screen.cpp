#include "door/version_screen.h"

#include <array>
#include <string>

#include "kit/output.h"
#include "kit/session.h"

namespace {

// The product name drawn in "/" characters, five rows of 63 columns.
std::array<std::string, 5> Banner() {
  static const char* kLetters[7][5] = {
      {"//     ", "//     ", "//     ", "//     ", "///////"},  // L
      {"//   //", "//   //", "//   //", "//   //", " ///// "},  // U
      {"//   //", "/// ///", "// / //", "//   //", "//   //"},  // M
      {"  ///  ", " // // ", "///////", "//   //", "//   //"},  // A
      {"////// ", "//   //", "//   //", "//   //", "////// "},  // D
      {"///////", "//     ", "/////  ", "//     ", "///////"},  // E
      {"//   //", " // // ", "  ///  ", " // // ", "//   //"},  // X
  };
  std::array<std::string, 5> rows;
  for (int r = 0; r < 5; ++r) {
    std::string row = " ";
    for (int l = 0; l < 7; ++l) {
      if (l > 0) row += "  ";
      row += kLetters[l][r];
    }
    rows[r] = row + " ";
  }
  return rows;
}

}  // namespace

void ShowVersion() {
  DoorSetColor(15);
  DoorSetBackground(0);
  DoorClearScreen();
  DoorWriteLn("");
  for (const std::string& row : Banner()) DoorWriteLn(row);
  DoorWriteLn("");
  DoorSetColor(7);
  DoorWriteLn(std::string(32, ' ') + "version 1.03");
  DoorWriteLn("");
  DoorSetColor(Session.NormalForeground);
}
