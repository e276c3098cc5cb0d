// Small text services the kit and the door share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// First word and the rest, split at blanks (only 32 separates).
std::pair<std::string, std::string> SplitFirstWord(std::string_view text);

// "a".."z" to "A".."Z"; everything else unchanged.
std::string UpperText(std::string_view text);

std::string IntToText(long n);

// text with its control bytes (0 to 31, and 127) written as a caret and a
// character, as ESC as ^[, BEL as ^G, NUL as ^@, DEL as ^?: text a stranger
// wrote (what comes out of an uploaded archive) shows on either screen for
// what it is and moves no cursor, sets no window title, clears no screen.
// The controls in keep stay as they are.
std::string VisibleControls(std::string_view text, std::string_view keep = "");

// The one text-to-number rule of configurations, command lines and text
// drop files: leading blanks, optional sign, decimal digits or "$" and hex
// digits, nothing after them; anything else gives 0.
int32_t TextToNumber(std::string_view text);

// A DOS directory search for the name with no special attributes.
bool FileExists(std::string_view name);
