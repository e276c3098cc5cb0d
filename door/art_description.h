// Descriptions made from the art itself (ARTDESCRIPTIONS ON): an entry whose
// listing gives it no description shows its SAUCE record's title, artist
// and group, as "Title by Artist/Group". Mirrors of whole art archives come
// with listings that hold bare names, or with none that lumalist did not
// write; every picture since the mid-nineties says in its SAUCE record what
// it is and who drew it.
#pragma once
#include <string>
#include <string_view>

#include "door/file_list.h"

// "Title by Artist/Group": the parts the record has ("Title by Artist",
// "Title by Group", "by Artist/Group", "Title"); "" when all three are empty.
std::string SauceDescription(std::string_view title, std::string_view artist, std::string_view group);

// The listing's line for a file with a description: the name in a column
// of 13 (as Files.BBS lines stand), a longer one followed by a blank, then
// the description; cut to the bound of an entry's line.
std::string DescribedEntryText(std::string_view name, std::string_view description);

// True when the listing describes the entry: text after the name on its own
// line, or a continuation line under it that is not blank.
bool ListingDescribes(const FileEntry& entry);

// The description of a file of an area from its SAUCE record; "" when the
// file cannot be opened (or lies outside the area), has no record, or
// the record names nothing.
std::string ArtDescription(std::string_view directory, std::string_view name);

// Gives the entry its description from the art, once: a file entry (not an
// archive) that its listing does not describe. Called for the entries a
// page shows as it is drawn, so a listing of thousands of pictures costs
// one read of the 20 shown.
void DescribeFromArt(std::string_view directory, FileEntry& entry);
