#include "door/art_description.h"

#include <cstdio>
#include <new>

#include "door/area_file.h"
#include "door/sauce_info.h"
#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"

namespace {

constexpr size_t kNameColumn = 13;

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

std::string SauceDescription(std::string_view title, std::string_view artist, std::string_view group) {
  std::string who(artist);
  if (!group.empty()) who += (who.empty() ? "" : "/") + std::string(group);
  std::string text(title);
  if (!who.empty()) text += (text.empty() ? "by " : " by ") + who;
  return text;
}

std::string DescribedEntryText(std::string_view name, std::string_view description) {
  std::string text(name);
  text += ' ';
  if (text.size() < kNameColumn) text.resize(kNameColumn, ' ');
  text += description;
  if (text.size() > kEntryTextBound) text.resize(kEntryTextBound);
  return text;
}

bool ListingDescribes(const FileEntry& entry) {
  std::string_view text(entry.Text);
  if (text.size() > entry.Name.size() && !Blank(text.substr(entry.Name.size()))) return true;
  const FileEntry* next = entry.Next;
  return next != nullptr && next->Name.empty() && !Blank(next->Text);
}

std::string ArtDescription(std::string_view directory, std::string_view name) {
  if (!AreaFileAllowed(directory, name)) return "";
  std::string host = plat::HostPath(AreaFileName(directory, name));
  if (host.empty()) return "";
  std::FILE* f = plat::OpenRegularForReading(host, plat::Confine::kFolder);
  if (f == nullptr) return "";
  std::optional<SauceInfo> info = ReadSauceInfo(f, plat::OpenFileSize(f));
  std::fclose(f);
  if (!info) return "";
  return SauceDescription(info->Title, info->Author, info->Group);
}

void DescribeFromArt(std::string_view directory, FileEntry& entry) {
  if (entry.ArtLooked) return;
  entry.ArtLooked = true;
  if (entry.Name.empty() || entry.Unpacker != nullptr || ListingDescribes(entry)) return;
  std::string description = ArtDescription(directory, entry.Name);
  if (description.empty()) return;
  try {
    entry.Text = DescribedEntryText(entry.Name, description);
  } catch (const std::bad_alloc&) {
    // A full arena leaves the line as the listing has it.
  }
}
