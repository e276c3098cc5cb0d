// A file of a picture area, named by a line of the area's listing. Listings
// can come out of archives that callers uploaded, so a name is only ever
// used when it stays inside its area.
#pragma once
#include <string>
#include <string_view>

// The DOS name of the file: the area's directory, "\" and the name.
std::string AreaFileName(std::string_view directory, std::string_view name);

// True when name is a plain file name (no "\" or "/", no "..", no drive)
// and the file it names exists and resolves, through any symbolic links,
// to a place inside the area's directory. A refused name is treated like a
// file that cannot be opened: nothing is shown.
bool AreaFileInside(std::string_view directory, std::string_view name);
