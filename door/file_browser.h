// The file browser: the list of one area shown a page of 20 lines at a
// time under its title, a highlight bar, single keys to move, change pages,
// view a picture or open an archive, look at a file's SAUCE information,
// tag files for a slide show, read the help file; and the bottom-of-screen
// message helpers the archive viewer uses too.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "door/browse_context.h"
#include "door/file_list.h"

// The entries on the current page: PageLines[i - 1] is shown on screen row
// i + 1; nullptr for rows without an entry.
extern std::array<FileEntry*, kPageLines> PageLines;

// Runs the browser on AreaFiles until the caller leaves it (Q or ESC) or an
// archive view sets context.Leave. The list stays allocated.
void FileBrowser(BrowseContext& context);

// The two legend rows (23 and 24), each cleared first; row 24 names the
// page keys that apply to currentPage of pageCount. Ends in NormalForeground.
void DrawKeyLegend(int pageCount, int currentPage);

// Text on row 23 and "Press any key to continue ...." on row 24, then one
// key through BrowserKey. The caller draws the legend again afterwards.
void BottomMessage(std::string_view text);
// The same with "Please wait a moment ...." and no key.
void BottomNotice(std::string_view text);
// "Press any key to continue ...." on the window's last row and one key.
void PressAnyKey();

// One key for the browser. In local mode the local keyboard is read
// directly (the sysop keys do nothing here) while DoorTimeCheck keeps time;
// extended keys arrive as 0 and then the scan code. Otherwise DoorWaitKey
// (either side, sysop keys, carrier and time checks, no translation of
// cursor sequences).
uint8_t BrowserKey();

// The next browser command: a key from BrowserKey, local extended keys and
// the caller's cursor sequences translated ("-" up, "+" down, "T" top, "B"
// bottom, "N" next page, "P" prior page, 0 for keys without a meaning), a
// lone ESC kept, anything else in upper case. What follows an ESC is read
// from the side that sent it alone (DoorReadAfterEscape).
uint8_t ReadBrowserCommand();
