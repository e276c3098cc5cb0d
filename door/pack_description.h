// A pack's own description: the FILE_ID.DIZ (else DESC.SDI) its uploader
// put in it, as BBSes have carried them since the early nineties. Shown
// above the contents of an unpacked archive (ARTDESCRIPTIONS ON).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// At most this many lines are shown; a description is meant to be ten.
constexpr size_t kPackDescriptionLines = 20;

// The lines of the description in the folder (a DOS name, the work folder
// of an unpacked archive): only a regular file that lies in the folder,
// each line cut to an entry's bound with its control bytes shown as ^[ and
// the like (VisibleControls),
// blank lines at its top and bottom left out. None when there is no such
// file.
std::vector<std::string> PackDescription(std::string_view directory);
