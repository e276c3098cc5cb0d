// What a search looks through, area by area: each listed picture's name,
// the listing's description and its SAUCE title, artist and group. Read
// afresh from the area (its listing and the last 128 bytes of every
// picture), or from the area's index file in the FINDINDEX folder while
// the area's folder and listing are as they were when it was written.
// The index lives only in that folder: the sysop's art folders, read-only
// as they often are, are never written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/folder_tails.h"

struct AreaRecord;
namespace plat {
class HostPathMemo;
}

struct ArtRecord {
  std::string Name, Description, Title, Artist, Group;
};

// What an index file is valid for: the area's folder and listing on the
// host and how they stood, and the settings that decide which files the
// listing gives (INCLUDE, EXCLUDE, the unpackers' extensions).
struct ArtIndexKey {
  std::string Folder, Listing, Settings;
  plat::FileStamp FolderStamp, ListingStamp;
  bool operator==(const ArtIndexKey&) const = default;
};

// The bytes of an index file, and back: nullopt for anything that is not
// a whole, undamaged index of exactly that key (truncated, corrupt, of
// another area or another format).
std::string EncodeArtIndex(const ArtIndexKey& key, const std::vector<ArtRecord>& records);
std::optional<std::vector<ArtRecord>> DecodeArtIndex(const std::string& bytes, const ArtIndexKey& key);

// The index file's name in the folder, from the area's folder and listing.
std::string ArtIndexFileName(const ArtIndexKey& key);

// The area as a search sees it. memo resolves the area's DOS names (one
// read of each host folder for a whole search). indexHost: the FINDINDEX
// folder on the host, "" for none. rebuilt, when given, tells whether the
// area had to be read afresh. An area whose folder or listing is missing
// gives nothing.
std::vector<ArtRecord> AreaArt(const AreaRecord& area, plat::HostPathMemo& memo, const std::string& indexHost,
                               bool* rebuilt = nullptr);

// The FINDINDEX folder on the host, made when it is missing (its parent
// must exist); "" with the reason in why when there is none to be had.
std::string ArtIndexFolder(std::string* why = nullptr);
