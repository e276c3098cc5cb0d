// The file browser: one area's list a page at a time, with the highlight
// bar, tags, the slide show and the help file.
#pragma once
#include <string_view>

#include "door/browse_context.h"

// Runs until the caller leaves; the list stays allocated (the caller frees it).
void FileBrowser(BrowseContext& context);

// Row 23: the text; row 24: "Press any key to continue ...." and one key.
void BottomMessage(std::string_view text);
// Row 23: the text; row 24: "Please wait a moment ....".
void BottomNotice(std::string_view text);
