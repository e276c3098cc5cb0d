#include "door/area_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_test_files.h"
#include "kit/door_start.h"
#include "kit/session.h"

namespace {

class AreaMenuTest : public doortest::DoorFilesTest {
 protected:
  void SetUp() override {
    DoorFilesTest::SetUp();
    ResetDoorConfig();
    SelectedArea = nullptr;
    DoorParams.clear();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    DoorFilesTest::TearDown();
  }
  // Areas by number, with titles "Area N".
  void Areas(std::vector<int> numbers) {
    for (int n : numbers) {
      AreaRecord* a = &areas_.emplace_back();
      a->Number = static_cast<int16_t>(n);
      a->Description = "Area " + std::to_string(n);
      Config.AreaList.Append(a);
    }
  }
  std::string Screen() const {
    std::string all;
    for (int y = 1; y <= 25; ++y) all += Row(y) + "\n";
    return all;
  }

  std::filesystem::path oldCwd_;
  std::deque<AreaRecord> areas_;  // the records the list points at
};

TEST_F(AreaMenuTest, ConfigurationNameRule) {
  struct Case {
    std::vector<std::string> params;
    int node;
    const char* name;
  } cases[] = {
      {{"3", "PICS.CTL"}, 3, "PICS.CTL"},
      {{"/L", "PICS.CTL"}, 0, "PICS.CTL"},
      {{"3", "/L", "PICS.CTL"}, 0, "PICS.CTL"},
      {{"PICS.CTL"}, 0, "Lumadex.ctl"},  // parameter 1 is never the name
      {{"1", "-B2400", "x.ctl"}, 1, "-B2400"},  // "-" switches count
      {{"/L"}, 0, "Lumadex.ctl"},
  };
  for (const auto& c : cases) {
    DoorParams = c.params;
    Session.NodeNumber = static_cast<uint8_t>(c.node);
    EXPECT_EQ(DoorConfigName(), c.name) << c.params.size();
  }
  // A node file is taken when it exists.
  Write("Lumadex0.ctl", "x");
  DoorParams = {"/L"};
  Session.NodeNumber = 0;
  EXPECT_EQ(DoorConfigName(), "Lumadex0.ctl");
  Session.NodeNumber = 3;
  EXPECT_EQ(DoorConfigName(), "Lumadex.ctl");
}

TEST_F(AreaMenuTest, SelectAreaLastMatchWinsAndNegativesNeverMatch) {
  Areas({5, 7, 5, -5});
  ASSERT_TRUE(SelectArea(5));
  EXPECT_EQ(SelectedArea, Config.AreaList.Head->Next->Next);
  SelectedArea = nullptr;
  EXPECT_FALSE(SelectArea(-5));
  EXPECT_EQ(SelectedArea, nullptr);
  EXPECT_NE(Screen().find("Invalid area number"), std::string::npos);
}

TEST_F(AreaMenuTest, MenuAnswers) {
  Areas({1, 5, 12});
  struct Case {
    const char* typed;
    int chosen;  // 0: the menu quit
  } cases[] = {
      {"q\r", 0}, {"5\r", 5}, {"05\r", 5}, {"$5\r", 5}, {"$C\r", 12},
      {"0\rX\r\rl\rLIST\rv\rVERSION\rq\r", 0},
      {"-5\r12\r", 12},
  };
  for (const auto& c : cases) {
    SelectedArea = nullptr;
    keyboard.Type(c.typed);
    AreaMenu();
    EXPECT_EQ(SelectedArea ? SelectedArea->Number : 0, c.chosen) << c.typed;
    EXPECT_FALSE(keyboard.KeyPressed()) << c.typed;
  }
}

TEST_F(AreaMenuTest, BuiltInListInItsColours) {
  Areas({1, 12});
  keyboard.Type("q\r");
  AreaMenu();
  EXPECT_EQ(Row(1), "[1] Area 1");
  EXPECT_EQ(Row(2), "[12] Area 12");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ? q");
  EXPECT_EQ(screen.At(1, 2).attr & 0x0F, 12);  // "["
  EXPECT_EQ(screen.At(2, 2).attr & 0x0F, 15);  // the number
  EXPECT_EQ(screen.At(4, 2).attr & 0x0F, 12);  // "]"
  EXPECT_EQ(screen.At(6, 2).attr & 0x0F, 2);   // the title
  EXPECT_FALSE(Session.PagingOn);
}

TEST_F(AreaMenuTest, VersionScreenIsFollowedByThePromptWithoutTheList) {
  Areas({1, 2});
  keyboard.Type("v\rq\r");
  AreaMenu();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), " //       //   //  //   //    ///    //////   ///////  //   //");
  EXPECT_EQ(Row(6), " ///////   /////   //   //  //   //  //////   ///////  //   //");
  EXPECT_EQ(Row(8), std::string(32, ' ') + "version 1.03");
  EXPECT_EQ(Row(10), "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ? q");
}

}  // namespace
