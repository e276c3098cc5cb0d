#include "kit/text_util.h"

#include "platform/files/dos_files.h"

std::pair<std::string, std::string> SplitFirstWord(std::string_view text) {
  std::pair<std::string, std::string> out;
  if (text.empty()) return out;
  size_t i = 0;
  while (i + 1 < text.size() && text[i] == ' ') ++i;
  size_t j = i;
  while (j < text.size() && (text[j] != ' ' || j == i)) ++j;
  out.first = std::string(text.substr(i, j - i));
  while (j < text.size() && text[j] == ' ') ++j;
  std::string_view rest = text.substr(j);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  out.second = std::string(rest);
  return out;
}

std::string UpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string IntToText(long n) { return std::to_string(n); }

std::string VisibleControls(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if ((b >= 0x20 && b != 0x7F) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '^';
      out += static_cast<char>(b ^ 0x40);
    }
  }
  return out;
}

int32_t TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') base = 16, ++i;
  if (i >= text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    value = value * base + d;
    if (value > 0xFFFFFFFFll) return 0;
  }
  if (base == 10 && value > (negative ? 2147483648ll : 2147483647ll)) return 0;
  return static_cast<int32_t>(negative ? -value : value);
}

bool FileExists(std::string_view name) { return plat::DosFileExists(name); }
