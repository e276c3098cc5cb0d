// Browsing one area: its list is read, browsed and freed.
#pragma once

struct AreaRecord;

// Reads the area's list; when that worked runs the browser and frees the
// list. A list that cannot be read has already been reported to the caller.
void BrowseArea(AreaRecord* area);
