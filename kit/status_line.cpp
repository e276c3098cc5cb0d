#include "kit/status_line.h"

#include <string>
#include <string_view>

#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "kit/time_left.h"
#include "platform/devices.h"

namespace {

constexpr int kFilterColumn = 64;
constexpr int kClockColumn = 70;
constexpr int kCentre = 40;

// The line is drawn cell by cell, not written through the text window: a
// character in column 80 of the screen's last line would scroll the whole
// screen, and the door's window and cursor stay exactly where they were.
class StatusCells {
 public:
  StatusCells(plat::Screen& screen, int row) : screen_(screen), row_(row), attr_(screen.Attr()) {}

  void Clear() {
    for (int x = 1; x <= plat::Screen::kColumns; ++x) screen_.Set(x, row_, {' ', attr_});
  }

  // Text from column on, cut at the right edge.
  void Put(int column, std::string_view text) {
    if (column < 1) column = 1;
    for (unsigned char c : text) {
      if (column > plat::Screen::kColumns) return;
      screen_.Set(column++, row_, {c, attr_});
    }
  }

 private:
  plat::Screen& screen_;
  int row_;
  uint8_t attr_;
};

void DrawWholeLine(StatusCells& cells) {
  DoorSession& s = Session;
  cells.Clear();
  cells.Put(1, s.UserFirstName + " " + s.UserLastName);
  std::string t = s.DoorName + " - Node " + IntToText(s.NodeNumber);
  cells.Put(kCentre - static_cast<int>(t.size() / 2), t);
  s.StatusRedraw = false;
  if (s.FilterAllowed) {
    cells.Put(kFilterColumn, "F-OFF");
    s.FilterShown = false;
  }
}

void DrawFilter(StatusCells& cells) {
  DoorSession& s = Session;
  if (s.FilterShown && !s.FilterOn) {
    cells.Put(kFilterColumn, "F-OFF");
    s.FilterShown = false;
  } else if (!s.FilterShown && s.FilterOn) {
    cells.Put(kFilterColumn, "F-ON ");
    s.FilterShown = true;
  }
}

// Minutes and seconds left; the seconds run down between whole minutes.
void DrawClock(StatusCells& cells) {
  Elapsed e = DoorElapsedNow();
  int32_t r = (Session.TimeLeft + Session.TimeCredit) * 60 -
              (e.hours * 3600 + e.minutes * 60 + e.seconds);
  if (r < 0) r = 0;
  int32_t sec = r % 60;
  std::string text = IntToText(r / 60) + ":" + (sec < 10 ? "0" : "") + IntToText(sec) + "   ";
  cells.Put(kClockColumn, text);
}

}  // namespace

void DoorUpdateStatusLine() {
  plat::Screen& screen = *plat::Dev().screen;
  int row = Session.ScreenLines;
  if (row < 1 || row > screen.Lines()) return;

  int16_t foreground = Session.LocalForeground;
  int16_t background = Session.LocalBackground;
  uint8_t attr = screen.Attr();
  DoorLocalColor(Session.StatusForeground);
  DoorLocalBackground(Session.StatusBackground);

  StatusCells cells(screen, row);
  std::string& notice = Session.StatusNotice;
  if (!notice.empty() && plat::Dev().clock->MonotonicMs() >= Session.StatusNoticeUntilMs) {
    notice.clear();
    Session.StatusRedraw = true;
  }
  if (Session.StatusRedraw) {
    DrawWholeLine(cells);
    if (!notice.empty()) cells.Put(1, notice);
  }
  if (Session.FilterAllowed) DrawFilter(cells);
  DrawClock(cells);

  DoorLocalColor(foreground);
  DoorLocalBackground(background);
  // The local ANSI interpreter may have set blink or an attribute that the
  // two remembered colours do not describe; the cell attribute is exact.
  screen.SetAttr(attr);
  plat::Present();
}

void DoorRedrawStatusLine() {
  Session.StatusRedraw = true;
  DoorUpdateStatusLine();
}

void DoorStatusNotice(std::string_view text) {
  // Up to the filter mark, which stays.
  std::string& notice = Session.StatusNotice;
  notice = std::string(text.substr(0, kFilterColumn - 2));
  notice.resize(kFilterColumn - 2, ' ');
  Session.StatusNoticeUntilMs = plat::Dev().clock->MonotonicMs() + kNoticeSeconds * 1000;
  if (Session.StatusLineOn) DoorRedrawStatusLine();
}
