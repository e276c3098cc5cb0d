#include "platform/files/dos_names.h"

#include <map>
#include <set>
#include <string_view>

namespace plat {
namespace {

// Characters DOS accepts in a file name besides letters and digits.
bool IsDosNameChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Keeps what DOS can show of a part of a long name: blanks and dots go,
// refused characters become "_".
std::string ShortPart(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c == ' ' || c == '.') continue;
    out += IsDosNameChar(static_cast<unsigned char>(c)) ? UpperChar(c) : '_';
  }
  return out;
}

// next holds, per base and extension, the number to try first: names are
// made in order and the taken set only grows, so every smaller number is
// already taken. A folder of thousands of alike names stays linear.
std::string MakeAlias(std::string_view host, const std::set<std::string>& taken,
                      std::map<std::string, int>& next) {
  std::string_view rest = host;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  std::string base, ext;
  size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) {
    base = ShortPart(rest);
  } else {
    base = ShortPart(rest.substr(0, dot));
    ext = ShortPart(rest.substr(dot + 1)).substr(0, 3);
  }
  if (base.empty()) base = "_";
  // An alias uses at most the first 8 characters of the base, so they
  // decide its candidates.
  int& n = next[base.substr(0, 8) + "." + ext];
  if (n < 1) n = 1;
  for (;; ++n) {
    std::string tail = "~" + std::to_string(n);
    std::string name = base.substr(0, 8 - tail.size()) + tail;
    if (!ext.empty()) name += "." + ext;
    if (!taken.count(name)) return name;
  }
}

// One part of a name or pattern as the blank-padded field of a directory
// entry; "*" fills the rest of the field with "?".
void FillField(std::string_view part, size_t width, std::string& out) {
  size_t start = out.size();
  for (char c : part) {
    if (out.size() - start == width) break;
    if (c == '*') {
      while (out.size() - start < width) out += '?';
      break;
    }
    out += UpperChar(c);
  }
  while (out.size() - start < width) out += ' ';
}

std::string EntryForm(std::string_view name) {
  std::string out;
  size_t dot = name.find('.');
  FillField(name.substr(0, dot), 8, out);
  FillField(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), 3, out);
  return out;
}

}  // namespace

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base)
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames) {
  std::vector<std::string> names(hostNames.size());
  std::set<std::string> taken;
  std::map<std::string, int> next;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!IsShortName(hostNames[i])) continue;
    std::string upper = DosUpper(hostNames[i]);
    if (taken.insert(upper).second) names[i] = upper;
  }
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!names[i].empty()) continue;
    names[i] = MakeAlias(hostNames[i], taken, next);
    taken.insert(names[i]);
  }
  return names;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view dosName) {
  std::string p = EntryForm(pattern);
  std::string n = EntryForm(dosName);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace plat
