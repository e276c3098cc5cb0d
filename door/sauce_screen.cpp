#include "door/sauce_screen.h"

#include <cstdio>
#include <string>
#include <utility>

#include "door/last_row.h"
#include "door/sauce_info.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"

namespace {

constexpr int kHeadingColor = 12;
constexpr int kFirstFieldRow = 3;
constexpr size_t kLabelWidth = 18;

void Field(int row, std::string_view label, std::string_view value) {
  DoorGotoXY(1, row);
  DoorSetColor(Session.NormalForeground);
  std::string text = "  " + std::string(label) + ":";
  text.resize(kLabelWidth, ' ');
  DoorWrite(text);
  DoorSetColor(Session.HighlightColor);
  DoorWrite(value);
}

void ShowRecord(const SauceInfo& s) {
  const std::pair<const char*, std::string> fields[] = {
      {"Title", s.Title},
      {"Author", s.Author},
      {"Group", s.Group},
      {"Date", SauceDateText(s)},
      {"File size", IntToText(static_cast<long>(s.FileSize)) + " bytes"},
      {"Data type", SauceDataTypeText(s)},
      {"File type", SauceFileTypeText(s)},
      {"Width x lines", SauceDimensionsText(s)},
      {"Font", s.Font},
      {"iCE colours", SauceIceColors(s) ? "yes" : "no"},
  };
  int row = kFirstFieldRow;
  for (const auto& [label, value] : fields) Field(row++, label, value);

  size_t count = s.Comments.size();
  Field(row++, "Comments", count == 0 ? "none" : IntToText(static_cast<long>(count)) + (count == 1 ? " line" : " lines"));
  // The comment lines up to the row above the prompt; a last row tells how
  // many did not fit.
  const int lastCommentRow = LastRow() - 2;
  DoorSetColor(Session.HighlightColor);
  for (size_t i = 0; i < count && row <= lastCommentRow; ++i, ++row) {
    DoorGotoXY(1, row);
    if (row == lastCommentRow && i + 1 < count) {
      DoorSetColor(Session.NormalForeground);
      DoorWrite("    ... " + IntToText(static_cast<long>(count - i)) + " more lines");
    } else {
      DoorWrite("    " + s.Comments[i]);
    }
  }
  DoorSetColor(Session.NormalForeground);
}

}  // namespace

bool ShowSauceScreen(std::string_view path, std::string_view name) {
  // A regular file that really lies in its folder, never waited on, and
  // measured as it was opened (others may swap the name meanwhile).
  std::FILE* f = plat::OpenRegularForReading(plat::HostPath(path), plat::Confine::kFolder);
  if (f == nullptr) return false;
  std::optional<SauceInfo> info = ReadSauceInfo(f, plat::OpenFileSize(f));
  std::fclose(f);

  DoorClearScreen();
  DoorSetColor(kHeadingColor);
  DoorWrite("SAUCE information of " + std::string(name));
  if (info) {
    ShowRecord(*info);
  } else {
    DoorGotoXY(1, kFirstFieldRow);
    DoorSetColor(Session.NormalForeground);
    DoorWrite("No SAUCE information.");
  }
  return true;
}
