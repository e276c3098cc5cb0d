// CP437, the PC's character set, and its Unicode glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of CP437 byte b as the PC drew it (0..31 are the
// glyphs of the PC's character ROM, 127 is the house).
char32_t Cp437ToUnicode(uint8_t b);

// The CP437 byte for a code point, or -1 when CP437 has no such glyph.
// Plain ASCII maps to itself, so control characters stay controls.
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// CP437 text to UTF-8; control characters (below 32) pass as themselves.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace plat
