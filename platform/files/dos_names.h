// DOS name rules: which host names DOS could show as they are, the stable
// short alias of those it could not, and DOS wildcard matching.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// True when name is a DOS 8.3 name apart from letter case: a base of 1 to 8
// and an optional extension of 1 to 3 characters DOS allows in names (no
// blanks, no second dot, no leading dot, nothing outside ASCII).
bool IsShortName(std::string_view name);

// The DOS names of one folder. hostNames must be sorted by byte value (as
// the folder listing is); the result holds the DOS name of each, in the same
// order. A short name is shown in upper case; when several short names differ
// only in case, the first in sorted order (the all-upper one, if there is
// one) keeps the plain name. Every other name gets an alias BASE~N.EXT:
// blanks and inner dots dropped, other characters DOS refuses turned into
// "_", the base cut to leave room for "~N", the extension taken after the
// last dot and cut to 3, N the smallest number not yet taken in the folder.
// Aliases are handed out in sorted order, so the same listing always gives
// the same aliases.
std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames);

// DOS wildcard match of pattern against a DOS name, both seen as the 8+3
// characters of a directory entry: "*" fills the rest of its part with "?",
// "?" matches any character or the blank padding. "*.*" matches every name;
// "*" alone only names without an extension. Case does not matter.
bool DosWildcardMatch(std::string_view pattern, std::string_view dosName);

// True when text holds a "*" or a "?".
bool HasWildcards(std::string_view text);

// Upper-case copy (ASCII letters only).
std::string DosUpper(std::string_view text);

}  // namespace plat
