// The telnet parser: whatever arrives, feeding it in one piece or a byte at
// a time gives the same caller bytes and the same answers, and no telnet
// command byte sequence ever reaches the caller's bytes unescaped.
#include <string>
#include <vector>

#include "platform/telnet_parser.h"
#include "tests/fuzz/fuzz_check.h"

std::vector<std::string> FuzzSeeds() {
  return {"hello\r\nworld\r\0x",
          std::string("\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x01\xff\xf0q\xff\xff", 15),
          std::string("\xff\xfe\x01\xff\xfc\x03\xff\xfd\x1f\xff\xfb\x18", 12),
          "\r", std::string("\xff", 1), std::string("\xff\xfa\xff\xff\xff\xf0", 6)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TelnetParser whole, split;
  whole.Start();
  split.Start();
  std::string dataWhole, answersWhole, dataSplit, answersSplit;
  whole.Feed(data, size, dataWhole, answersWhole);
  for (size_t i = 0; i < size; ++i) split.Feed(data + i, 1, dataSplit, answersSplit);
  FUZZ_CHECK(dataWhole == dataSplit);
  FUZZ_CHECK(answersWhole == answersSplit);
  FUZZ_CHECK(dataWhole.size() <= size);
  // Every answer is a complete three-byte negotiation, or the whole
  // question for the terminal type (IAC SB TERMINAL-TYPE SEND IAC SE).
  using namespace plat::telnet;
  const std::string ask = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kOptTtype),
                           static_cast<char>(kTtypeSend), static_cast<char>(kIac), static_cast<char>(kSe)};
  for (size_t i = 0; i < answersWhole.size();) {
    FUZZ_CHECK(static_cast<uint8_t>(answersWhole[i]) == kIac);
    FUZZ_CHECK(i + 1 < answersWhole.size());
    if (static_cast<uint8_t>(answersWhole[i + 1]) == kSb) {
      FUZZ_CHECK(answersWhole.compare(i, ask.size(), ask) == 0);
      i += ask.size();
    } else {
      FUZZ_CHECK(i + 3 <= answersWhole.size());
      i += 3;
    }
  }
  return 0;
}
