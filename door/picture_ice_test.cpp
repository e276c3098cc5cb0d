// iCE colours around a picture: which pictures get them, what each screen
// is told, and that the mode ends with the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "door/picture.h"
#include "door/picture_test_fixture.h"
#include "door/sauce_test_record.h"
#include "kit/ansi_local.h"
#include "kit/session.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/corpus.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOn = "\x1b[?33h";
constexpr std::string_view kOff = "\x1b[?33l";
constexpr std::string_view kEnd = "Press <Enter> to continue";

// Blink on a blue background: with iCE colours a bright blue background.
const std::string kBlinkArt = "\x1b[0;5;44mGLOW\x1b[0m\r\n";

std::string WithSauce(const std::string& art, uint8_t flags) {
  doortest::SauceRecord r;
  r.title = "Glow";
  r.flags = flags;
  return art + "\x1a" + r.Bytes();
}

class IcePictureTest : public doortest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Session.IceColors = true;
  }
  // Shows the picture and answers its end prompt; whether the local screen
  // had bright backgrounds while the prompt waited.
  bool ShowAndNoteBrightness(const std::string& path) {
    bool bright = false;
    keys.When(
        [&] {
          if (Row(LastRow()).rfind(kEnd, 0) != 0) return false;
          bright = screen.BrightBackgrounds();
          return true;
        },
        "x");
    EXPECT_EQ(ShowPicture(path, false), 'X');
    EXPECT_TRUE(keys.Empty());
    return bright;
  }
  int LastRow() const { return Session.LocalMode ? 25 : 24; }
};

TEST_F(IcePictureTest, PicturesDrawnForIceColoursGetThemOnBothScreens) {
  struct {
    const char* what;
    std::string name, bytes;
    bool setting, ice;
  } cases[] = {
      {".ICE name", "GLOW.ICE", kBlinkArt, true, true},
      {".ice in lower case", "glow.ice", kBlinkArt, true, true},
      {"SAUCE non-blink flag", "GLOW.ANS", WithSauce(kBlinkArt, 0x01), true, true},
      {"other SAUCE flags only", "GLOW.ANS", WithSauce(kBlinkArt, 0x12), true, false},
      {"no SAUCE, not .ICE", "GLOW.ANS", kBlinkArt, true, false},
      {"ICE in the name but not the extension", "ICE.ANS", kBlinkArt, true, false},
      {"ICECOLORS OFF, .ICE name", "GLOW.ICE", kBlinkArt, false, false},
      {"ICECOLORS OFF, SAUCE flag", "GLOW.ANS", WithSauce(kBlinkArt, 0x01), false, false},
  };
  for (const auto& c : cases) {
    Session.IceColors = c.setting;
    fakes::FakeLine& l = UseLine();
    l.TakeSent();
    bool bright = ShowAndNoteBrightness(Put(c.name, c.bytes));
    std::string sent = l.Sent();
    EXPECT_EQ(bright, c.ice) << c.what;
    // The cells keep their blink bit: only how it is shown changes.
    EXPECT_EQ(screen.At(1, 1).ch, 'G') << c.what;
    EXPECT_EQ(screen.At(1, 1).attr, 0x80 | 0x10 | 0x07) << c.what;
    EXPECT_FALSE(screen.BrightBackgrounds()) << c.what << ": the mode ends with the picture";
    if (c.ice) {
      // Before the picture (its clear screen included), after its prompt.
      EXPECT_EQ(sent.find(kOn), 0u) << c.what;
      size_t art = sent.find("GLOW"), end = sent.find(kEnd), off = sent.find(kOff);
      ASSERT_NE(off, std::string::npos) << c.what;
      EXPECT_LT(art, end) << c.what;
      EXPECT_LT(end, off) << c.what;
      EXPECT_EQ(sent.find(kOn, 1), std::string::npos) << c.what;
      EXPECT_EQ(sent.find(kOff, off + 1), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(sent.find(kOn), std::string::npos) << c.what;
      EXPECT_EQ(sent.find(kOff), std::string::npos) << c.what;
    }
  }
}

TEST_F(IcePictureTest, ACallerWithoutAnsiColoursAndTheLocalModeGetNoSequence) {
  std::string path = Put("GLOW.ICE", kBlinkArt);
  fakes::FakeLine& l = UseLine();
  Session.AnsiColors = false;
  EXPECT_TRUE(ShowAndNoteBrightness(path));
  EXPECT_EQ(l.Sent().find("\x1b[?33"), std::string::npos);

  Session.AnsiColors = true;
  Session.LocalMode = true;
  l.TakeSent();
  EXPECT_TRUE(ShowAndNoteBrightness(path));
  EXPECT_EQ(l.Sent(), "");
}

TEST_F(IcePictureTest, StoppingTheSlideShowStillEndsTheMode) {
  std::string path = Put("GLOW.ICE", std::string(300, '#') + kBlinkArt);
  fakes::FakeLine& l = UseLine();
  keys.Type("x");  // during the picture: the stop prompt
  keys.Answer("a");
  EXPECT_EQ(ShowPicture(path, true), 'A');
  EXPECT_FALSE(screen.BrightBackgrounds());
  std::string sent = l.Sent();
  EXPECT_EQ(sent.find(kOn), 0u);
  EXPECT_NE(sent.find(kOff, sent.find("[A]bort Slide Show")), std::string::npos);
}

TEST_F(IcePictureTest, TheCorpusIcePictureIsFramedByTheMode) {
  fs::path picture = fakes::CorpusPath("art/cursor/US-BK2.ICE");
  if (picture.empty()) GTEST_SKIP() << "no corpus of real art on this machine";
  fakes::FakeLine& l = UseLine();
  EXPECT_TRUE(ShowAndNoteBrightness(picture.string()));
  std::string sent = l.TakeSent();
  EXPECT_EQ(sent.find(kOn), 0u);
  size_t end = sent.rfind(kEnd);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(sent.find(kOff), sent.find(kOff, end));
  EXPECT_NE(sent.find(kOff), std::string::npos);
  EXPECT_FALSE(screen.BrightBackgrounds());
}

}  // namespace
