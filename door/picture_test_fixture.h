// Shared by the picture tests: a caller's session at the fake devices, a
// folder of its own for the pictures, and a keyboard that answers prompts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/door_state.h"
#include "kit/ansi_local.h"
#include "kit/session.h"
#include "tests/fakes/answer_keyboard.h"
#include "tests/fakes/fakes.h"

namespace doortest {

class PictureFixture : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plat::Dev().keyboard = &keys;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string(test->test_suite_name()) + "-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    AnsiReset();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.ColorScreen = true;
    Session.NormalForeground = 7;
    Session.LocalAnsi = true;
    DisplaySpeed = 250;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    KitTest::TearDown();
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }

  std::filesystem::path dir;
  fakes::AnswerKeyboard keys{clock};
};

}  // namespace doortest
