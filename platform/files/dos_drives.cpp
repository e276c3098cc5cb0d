#include "platform/files/dos_drives.h"

#include <cstdlib>
#include <string_view>

namespace plat {

std::optional<std::string> DriveRoot(char letter) {
  char want = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (const char* env = std::getenv("LANTHORN_DRIVES")) {
    std::string_view rest(env);
    while (!rest.empty()) {
      size_t end = rest.find(';');
      std::string_view item = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      if (item.size() < 3 || item[1] != '=') continue;
      char got = item[0];
      if (got >= 'a' && got <= 'z') got = static_cast<char>(got - 'a' + 'A');
      if (got == want) return std::string(item.substr(2));
    }
  }
  if (want == 'C') return std::string("/");
  return std::nullopt;
}

}  // namespace plat
