// The search of the area menu's F: every area of the configuration looked
// through for the words the caller typed, in the pictures' names, the
// listings' descriptions and the SAUCE titles, artists and groups.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "door/art_index.h"

struct AreaRecord;

// The words of what the caller typed, split at blanks (and any control
// character), in lower case.
std::vector<std::string> SearchWords(std::string_view typed);

// True when every word appears, in any case, somewhere in the record's
// name, description, title, artist or group (a word may run across none
// of their borders). No words match nothing.
bool ArtMatches(const ArtRecord& record, const std::vector<std::string>& words);

struct FoundArt {
  const AreaRecord* Area = nullptr;  // where the file lies
  std::string Name;
  std::string Text;  // its line in the list of hits
};

// Every area's matching pictures, area by area in the configuration's
// order and in each listing's order. indexHost: the FINDINDEX folder on
// the host ("" for none: every area is read afresh). goOn, when given, is
// asked before each area: a caller who hangs up during a search of a
// mirror read afresh is not kept to its end.
std::vector<FoundArt> FindArt(const std::vector<std::string>& words, const std::string& indexHost,
                              bool (*goOn)() = nullptr);
