// A file of a picture area, named by a line of the area's listing. Listings
// can come out of archives that callers uploaded, so a name is only ever
// used when it stays inside its area.
#pragma once
#include <string>
#include <string_view>

// The DOS name of the file: the area's directory, "\" and the name.
std::string AreaFileName(std::string_view directory, std::string_view name);

// False when name is no plain file name (it holds "\", "/", ":" or "..")
// or when the file it names exists but resolves, through a symbolic link
// say, to a place outside the area's directory. A name that names nothing
// is allowed: opening it fails like any missing file. A refused name is
// treated like a file that cannot be opened: nothing is shown.
bool AreaFileAllowed(std::string_view directory, std::string_view name);
