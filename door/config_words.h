// Splitting a configuration value into words, as area lines, USEUNPACKER,
// INCLUDE and EXCLUDE do: runs of blanks, commas and backspaces (code 8, not
// the tab) separate; at most 20 words of at most 80 characters each.
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxConfigWords = 20;
constexpr size_t kConfigWordBound = 80;

// A run longer than 80 characters gives its first 80 as one word, drops the
// 81st and goes on with the rest as the next word.
std::vector<std::string> SplitWords(std::string_view text);
