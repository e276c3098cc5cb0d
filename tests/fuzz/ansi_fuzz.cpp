// The local ANSI interpreter: whatever a picture holds, the cursor stays in
// the window, the attribute is a byte, and the interpreter can always be
// brought back to plain text: an ESC and a CR end any sequence or tune.
// The same bytes in pieces (as output hands them over) leave the same
// screen as byte by byte.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/caller_tunes.h"
#include "kit/session.h"
#include "platform/devices.h"
#include "platform/screen.h"
#include "platform/speaker_open.h"
#include "tests/fakes/fakes.h"
#include "tests/fuzz/fuzz_check.h"

std::vector<std::string> FuzzSeeds() {
  return {"\x1b[2J\x1b[1;31mred\x1b[0m\r\n", "\x1b[10;70H\x1b[s\x1b[5Cx\x1b[u\x1b[K",
          "\x1b[MF T120 O4 L8 C D E.\x0e", "\x1b[99B\x1b[99C\x1b[99A\x1b[99D\t\f\b\a",
          "\x1b[=7h\x1b[?25l\x1b[0;1;5;37;44m\xdb\xb2\xb1\xb0", "\x1b[M\x1b[MB O9 N85 T0 L0 P99\x0e",
          "\x1b[MF T200\r\nL8 C\r\n\x0e\x1b[7M\x1b[3L\x1b[1K\x1b[1J\x1b[7;27m", "\x1b[|C\x1b[N\x0e\x1b[?7h"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::Screen screen;
  static fakes::FakeClock clock;
  static plat::NoSpeaker speaker;
  static bool once = [] {
    plat::Dev().screen = &screen;
    plat::Dev().clock = &clock;
    plat::SetSpeaker(&speaker);
    return true;
  }();
  (void)once;
  screen.SetAttr(0x07);
  screen.SetLines(25);
  screen.SetWindow(1, 1, 80, 24);
  Session = DoorSession{};
  Session.LocalAnsi = true;
  Session.ColorScreen = true;
  AnsiReset();
  for (size_t i = 0; i < size; ++i) {
    AnsiLocalChar(data[i]);
    FUZZ_CHECK(screen.WhereX() >= 1 && screen.WhereX() <= screen.WindowWidth());
    FUZZ_CHECK(screen.WhereY() >= 1 && screen.WhereY() <= screen.WindowHeight());
  }
  // An ESC ends a tune and starts an escape; the CR after it drops that:
  // text shows again.
  AnsiLocalChar(27);
  AnsiLocalChar('\r');
  FUZZ_CHECK(!AnsiInSequence());

  // The caller's copy under MUSICINTRO: the same bytes whether they come in
  // one piece or one at a time, and with OFF nothing but what the picture
  // holds, in its order (a tune is left out, never made up). A TAB or a
  // form feed acts at once even inside a sequence, so it may go out ahead
  // of an ESC that was held back.
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  auto acting = [](char c) { return c == '\t' || c == '\f'; };
  for (MusicIntro mode : {MusicIntro::kN, MusicIntro::kBar, MusicIntro::kOff}) {
    Session.TuneIntro = mode;
    std::string whole, split;
    CallerTunesReset();
    CallerTunes(in, whole);
    CallerTunesReset();
    for (size_t i = 0; i < size; ++i) CallerTunes(in.substr(i, 1), split);
    FUZZ_CHECK(whole == split);
    if (mode == MusicIntro::kOff) {
      size_t at = 0;
      for (char c : whole) {
        if (acting(c)) continue;
        while (at < in.size() && (in[at] != c || acting(in[at]))) ++at;
        FUZZ_CHECK(at < in.size());
        ++at;
      }
    }
  }
  CallerTunesReset();

  std::vector<plat::Cell> bytewise;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) bytewise.push_back(screen.At(x, y));
  int cursorX = screen.WhereX(), cursorY = screen.WhereY();
  uint8_t attr = screen.Attr();
  screen.SetAttr(0x07);
  screen.SetLines(25);
  screen.SetWindow(1, 1, 80, 24);
  AnsiReset();
  // Pieces of sizes taken from the input itself.
  const char* bytes = reinterpret_cast<const char*>(data);
  for (size_t at = 0; at < size;) {
    size_t piece = std::min<size_t>(1 + data[at] % 97, size - at);
    AnsiLocalWrite(std::string_view(bytes + at, piece));
    at += piece;
  }
  AnsiLocalWrite("\x1b\r");
  for (int y = 1, i = 0; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x, ++i) FUZZ_CHECK(screen.At(x, y) == bytewise[i]);
  FUZZ_CHECK(screen.WhereX() == cursorX && screen.WhereY() == cursorY && screen.Attr() == attr);
  return 0;
}
