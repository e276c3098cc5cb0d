#include "kit/caller_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What must be sent after a picture to set its modes back, with the
// picture's bytes cut in two at every place (the line takes a picture in
// pieces, and a sequence may straddle two).
TEST(CallerModes, WhatAPictureChangedIsSetBackWhereverItsBytesAreCut) {
  struct {
    const char* what;
    std::string before, picture;
    const char* undoLooksKept;  // after the picture, before its prompt
    const char* undoRest;       // after the prompt
  } cases[] = {
      {"hidden cursor and mouse reports", "", "A\x1b[?25lB\x1b[?1000hC", "\x1b[?25h\x1b[?1000l", ""},
      {"bright backgrounds wait for the prompt", "", "\x1b[?33hART", "", "\x1b[?33l"},
      {"as the door had set them", "\x1b[?33h", "\x1b[?33lART", "", "\x1b[?33h"},
      {"a list in one sequence", "", "\x1b[?7;25lX", "\x1b[?7h\x1b[?25h", ""},
      {"set and cleared by the picture itself", "", "\x1b[?25lX\x1b[?25h", "", ""},
      {"set as it stood", "", "\x1b[?7hX", "", ""},
      {"question marks in text are text", "", "Why?\x1b[0m? [?25l", "", ""},
      {"other sequences pass", "", "\x1b[1;33m\x1b[2J\x1b[MFC\x0e\x1b[4h", "", ""},
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.picture.size(); ++cut) {
      CallerModesReset();
      CallerModesWatch(c.before);
      CallerModesMark();
      CallerModesWatch(c.picture.substr(0, cut));
      CallerModesWatch(c.picture.substr(cut));
      std::string first = CallerModesUndo(true);
      CallerModesWatch(first);
      EXPECT_EQ(first, c.undoLooksKept) << c.what << " cut at " << cut;
      EXPECT_EQ(CallerModesUndo(false), c.undoRest) << c.what << " cut at " << cut;
      EXPECT_EQ(CallerModesUndo(false), "") << c.what << ": set back once";
    }
  }
}

}  // namespace
