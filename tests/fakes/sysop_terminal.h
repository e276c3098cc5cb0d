// What the sysop's terminal gives the local keyboard for the bytes it sends
// for keys: the platform's decoder, as the tty keyboard runs it, so a test
// can press the sysop's keys in the form a real terminal sends them.
#pragma once
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace fakes {

// The PC key codes for bytes sent in one burst (a half sequence at the end
// is decided as its time-out decides it).
inline std::vector<int> SysopTerminalCodes(std::string_view bytes) {
  plat::KeyDecoder decoder;
  for (unsigned char c : bytes) decoder.Feed(c, 0);
  decoder.Timeout(plat::KeyDecoder::kEscTimeoutMs + 1);
  std::vector<int> codes;
  while (decoder.HasKey()) codes.push_back(decoder.Next());
  return codes;
}

}  // namespace fakes
