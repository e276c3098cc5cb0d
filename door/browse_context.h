// The area being browsed: made by BrowseArea for one browse and handed to
// the list reader, the browser and the archive viewer.
#pragma once

struct AreaRecord;

struct BrowseContext {
  // An entry of Config.AreaList, or the temporary area of an unpacked archive.
  AreaRecord* Area = nullptr;
  // Set when the area's list could not be read again after an archive was
  // viewed; the browser then ends at once.
  bool Leave = false;
};
