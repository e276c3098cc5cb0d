#include "door/config_words.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == 8; }

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < kMaxConfigWords) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    size_t start = i;
    while (i < text.size() && !IsSeparator(text[i]) && i - start < kConfigWordBound) ++i;
    words.emplace_back(text.substr(start, i - start));
    // A full word that the run goes on past loses the next character.
    if (i - start == kConfigWordBound && i < text.size() && !IsSeparator(text[i])) ++i;
  }
  return words;
}
