#include "door/art_search.h"

#include "door/art_description.h"
#include "door/door_config.h"
#include "platform/files/dos_files.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void AppendLower(std::string& out, std::string_view text) {
  out += '\n';  // no word crosses from one field into the next
  for (char c : text) out += Lower(c);
}

}  // namespace

std::vector<std::string> SearchWords(std::string_view typed) {
  std::vector<std::string> words;
  std::string word;
  for (char c : typed) {
    if (static_cast<unsigned char>(c) <= ' ') {  // blanks, tabs, any control: between words
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += Lower(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool ArtMatches(const ArtRecord& r, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  std::string hay;
  hay.reserve(r.Name.size() + r.Description.size() + r.Title.size() + r.Artist.size() + r.Group.size() + 5);
  AppendLower(hay, r.Name);
  AppendLower(hay, r.Description);
  AppendLower(hay, r.Title);
  AppendLower(hay, r.Artist);
  AppendLower(hay, r.Group);
  for (const std::string& w : words)
    if (hay.find(w) == std::string::npos) return false;
  return true;
}

std::vector<FoundArt> FindArt(const std::vector<std::string>& words, const std::string& indexHost,
                              bool (*goOn)()) {
  std::vector<FoundArt> found;
  plat::HostPathMemo memo;
  for (const AreaRecord* a = Config.AreaList.Head; a; a = a->Next) {
    if (goOn && !goOn()) break;
    for (ArtRecord& r : AreaArt(*a, memo, indexHost)) {
      if (!ArtMatches(r, words)) continue;
      FoundArt& hit = found.emplace_back();
      hit.Area = a;
      std::string description =
          r.Description.empty() ? SauceDescription(r.Title, r.Artist, r.Group) : r.Description;
      hit.Text = description.empty() ? r.Name : DescribedEntryText(r.Name, description);
      hit.Name = std::move(r.Name);
    }
  }
  return found;
}
