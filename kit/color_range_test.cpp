// Colour numbers beyond the PC's range in the kit configuration: they are
// kept as read and folded onto the attribute byte's fields when used (low
// four bits of a foreground, low three of a background), on both sides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/kit_config.h"
#include "kit/output.h"
#include "kit/session.h"
#include "tests/fakes/fakes.h"

namespace {

class ColorRangeTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseLine();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.LocalAnsi = false;
    char tmpl[] = "/tmp/color_range_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    KitTest::TearDown();
  }
  std::string dir_;
};

TEST_F(ColorRangeTest, OutOfRangeConfigurationColoursAreFolded) {
  std::ofstream(dir_ + "/Lanthorn.Ctl") << "FOREGROUND 20\nBACKGROUND 9\n";
  DoorReadKitConfig(dir_ + "/Lanthorn.Ctl");
  ASSERT_EQ(Session.NormalForeground, 20);
  ASSERT_EQ(Session.NormalBackground, 9);
  struct Case {
    int color;
    bool background;
    const char* sent;
    int used;
  } cases[] = {
      {Session.NormalForeground, false, "\x1b[0;31m", 4},  // 20 -> 4, red, no blink
      {Session.NormalBackground, true, "\x1b[44m", 1},     // 9 -> 1, blue
      {31, false, "\x1b[1;37m", 15},
      {255, true, "\x1b[47m", 7},
      {-1, false, "\x1b[1;37m", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    line->TakeSent();
    if (c.background) DoorSetBackground(c.color);
    else DoorSetColor(c.color);
    EXPECT_EQ(line->TakeSent(), c.sent);
    if (c.background) {
      EXPECT_EQ(Session.CurrentBackground, c.used);
      EXPECT_EQ((screen.Attr() >> 4) & 7, c.used);
    } else {
      EXPECT_EQ(Session.CurrentForeground, c.used);
      EXPECT_EQ(screen.Attr() & 15, c.used);
    }
    EXPECT_EQ(screen.Attr() & 0x80, 0);  // never blinking by accident
  }
}

}  // namespace
