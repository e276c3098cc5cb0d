#include "door/picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "door/door_state.h"
#include "door/last_row.h"
#include "door/line_pace.h"
#include "door/sauce.h"
#include "door/sauce_info.h"
#include "kit/ansi_local.h"
#include "kit/caller_client.h"
#include "kit/caller_modes.h"
#include "kit/fossil.h"
#include "kit/ice_colors.h"
#include "kit/input.h"
#include "kit/local_copy_thread.h"
#include "kit/local_screen.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/text_util.h"
#include "kit/time_limit.h"
#include "platform/arena.h"
#include "platform/devices.h"
#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"
#include "platform/files/run_error.h"

namespace {

constexpr uint32_t kBlockBytes = 20000;
// Outside local mode, at 9600 baud and above, every character waits this
// many steps so that the line's output buffer is not overrun.
constexpr int kFastLineSteps = 100;
constexpr int kSpeedChange = 50;
// The most characters sent in one piece between two looks for a key (a
// file block is at most kBlockBytes anyway).
constexpr uint32_t kLongestRun = 32768;
constexpr int kMicrosPerMs = 1000;

constexpr std::string_view kHelpLine = "<S>lower, <F>aster, Press any other key to stop screen";
constexpr std::string_view kEndPrompt = "Press <Enter> to continue";
constexpr std::string_view kStopPrompt = "[R]edisplay Screen, [Q]uit Current Screen";
constexpr std::string_view kSlideShowSuffix = ", [A]bort Slide Show";

// Steps of the speed delay not yet slept (in microseconds).
int64_t owedMicros = 0;

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

void WriteByte(uint8_t c) { DoorWrite(std::string_view(reinterpret_cast<const char*>(&c), 1)); }

// Watches the local cursor after each character until the picture shows
// itself to be an animation.
class AnimationTracker {
 public:
  void Restart() {
    animated_ = false;
    Remember();
  }
  bool Animated() const { return animated_; }

  void After(uint8_t c) {
    if (animated_) return;
    if (AnsiInSequence()) {
      moved_ = true;
    } else if (c == '\r' || c == '\n' || c == 0) {
      Remember();
    } else if (moved_) {
      if (CursorJumped(LocalScreen().WhereX(), LocalScreen().WhereY(), lastColumn_, lastRow_)) {
        animated_ = true;
      } else {
        Remember();
        moved_ = false;
      }
    } else {
      Remember();
      moved_ = false;
    }
  }

 private:
  void Remember() {
    lastColumn_ = LocalScreen().WhereX();
    lastRow_ = LocalScreen().WhereY();
  }
  bool animated_ = false;
  bool moved_ = false;
  int lastColumn_ = 1, lastRow_ = 1;
};

// The help line stands on the last row while the picture draws above it.
// Once the picture's cursor reaches that row the line is erased on both
// screens, before the picture writes there or scrolls it up: no help text
// is left inside a tall picture or shows through the cells it skips. The
// erase waits for the end of any sequence, so it never splits one.
class HelpLine {
 public:
  void Show() {
    DoorGotoXY(1, LastRow());
    DoorSetColor(Session.NormalForeground);
    DoorWrite(kHelpLine);
    DoorGotoXY(1, 1);
    shown_ = true;
  }
  void After() {
    if (!shown_ || AnsiInSequence() || LocalScreen().WhereY() < LastRow()) return;
    int column = LocalScreen().WhereX();
    // The caller's cursor is put where the DOS one stands first: a text
    // that wrapped from column 80 has a VT-style terminal's cursor still on
    // the row above (its wrap waits for the next character), and the erase
    // would take that row of the picture instead of the help line.
    if (!Session.LocalMode && Session.Graphics >= 3)
      DoorWriteRemote("\x1b[" + IntToText(LastRow()) + ";" + IntToText(column) + "H\x1b[2K");
    LocalScreen().GotoXY(1, LastRow());
    LocalScreen().ClrEol();
    LocalScreen().GotoXY(column, LastRow());
    shown_ = false;
  }
  // The picture starts again on a clear screen.
  void Forget() { shown_ = false; }
  bool Shown() const { return shown_; }

 private:
  bool shown_ = false;
};

// Opens the picture at host; nullptr and the reason when it cannot be.
// Areas are filled by callers' uploads: what is opened is taken only when it
// is a regular file that really lies in the picture's folder, and measured
// as it was opened, never looked up again by its name (another user could
// put a FIFO, a link or another file there meanwhile).
std::FILE* OpenPicture(const std::string& host, int64_t& size, std::string& why) {
  if (host.empty()) {
    why = "its drive is mapped nowhere";
    return nullptr;
  }
  std::FILE* f = plat::OpenRegularForReading(host, plat::Confine::kFolder);
  if (f == nullptr) {
    switch (errno) {
      case ENOENT: why = "no such file"; break;
      case EISDIR: case EINVAL: why = "not a regular file"; break;
      case ELOOP: why = "it lies outside its folder"; break;
      default: why = std::strerror(errno); break;
    }
    return nullptr;
  }
  // The picture is read in blocks of its own: each block in one read, not
  // through the stream's buffer too.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // The SAUCE record describes the picture; neither screen shows it.
  size = PictureBytes(f, plat::OpenFileSize(f));
  return f;
}

// A picture drawn for iCE colours: named .ICE, or flagged so by its SAUCE
// record. The file position stays at the start.
bool IcePicture(std::string_view path, std::FILE* f) {
  if (!Session.IceColors) return false;
  if (path.size() >= 4 && UpperText(path.substr(path.size() - 4)) == ".ICE") return true;
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  std::optional<SauceInfo> info = ReadSauceInfo(f, std::ftell(f));
  return info && SauceIceColors(*info);
}

// Reads the next n bytes of the picture: how many there were. Fewer than n
// only when the file ended early: another user cut it short while it was
// shown (the areas are theirs to write). A read error ends the door.
size_t ReadBlock(std::FILE* f, uint8_t* buffer, size_t n, std::string_view path) {
  if (n == 0) return 0;
  size_t got = std::fread(buffer, 1, n, f);
  if (got != n && std::ferror(f)) {
    int code = plat::IoErrorFromErrno(errno);
    std::fclose(f);
    plat::RunError(code, path);
  }
  return got;
}

// The arena's picture buffer, given back when the display ends.
class PictureBuffer {
 public:
  explicit PictureBuffer(size_t bytes) : mark_(plat::DoorArena().Mark()) {
    data_ = static_cast<uint8_t*>(plat::DoorArena().TryAllocate(bytes == 0 ? 1 : bytes, 1));
  }
  ~PictureBuffer() { plat::DoorArena().Release(mark_); }
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;
  uint8_t* Data() const { return data_; }

 private:
  size_t mark_;
  uint8_t* data_ = nullptr;
};

uint8_t StopPrompt(bool slideShow) {
  DoorGotoXY(1, LastRow());
  DoorSetColor(Session.NormalForeground);
  DoorSetBackground(0);
  std::string prompt(kStopPrompt);
  if (slideShow) prompt += kSlideShowSuffix;
  prompt += ": ";
  DoorWrite(prompt);
  PadToEndOfRow();
  return Upper(DoorReadKey());
}

// The blanks after a prompt written from column 1 when its end is known
// without looking at the local screen (outside an escape sequence the text
// moves the cursor by its length): the picture's local copy, perhaps still
// drawn beside the line, is not waited for.
void PadPromptRow(size_t length, int row) {
  int column = 1 + static_cast<int>(length);
  if (column < plat::Screen::kColumns) DoorWrite(std::string(plat::Screen::kColumns - column, ' '));
  DoorLocalGotoXY(column, row);
}

// The end prompt stands on the caller's last row, below a tall picture's
// last line (a caller's terminal has a row more than the door's window,
// whose last belongs to the status line); on the local screen it is the
// window's last row.
uint8_t EndPrompt(bool slideShow) {
  DoorLocalGotoXY(1, LastRow());
  if (!Session.LocalMode) DoorWriteRemote("\x1b[" + IntToText(DoorCallerRows()) + ";1f");
  std::string prompt(kEndPrompt);
  if (slideShow) prompt += kSlideShowSuffix;
  const bool known = !AnsiInSequence();
  DoorWrite(prompt);
  if (known) PadPromptRow(prompt.size(), LastRow());
  else PadToEndOfRow();
  DoorGotoXY(1, 1);
  // The caller has the whole prompt in one piece, before the local screen
  // is rendered.
  if (!Session.LocalMode) FossilFlush();
  plat::Present();
  return DoorReadKey();
}

}  // namespace

void SpeedDelay(int steps) {
  if (steps < 1) return;
  owedMicros += static_cast<int64_t>(steps) * kSpeedStepMicros;
  if (owedMicros < kMicrosPerMs) return;
  // Show what was drawn before sleeping, so the animation is seen moving.
  plat::Present();
  plat::Dev().clock->Delay(static_cast<int>(owedMicros / kMicrosPerMs));
  owedMicros %= kMicrosPerMs;
  DoorRecheckKeys();
}

void PaceWait(int ms) {
  if (!AnsiInSequence()) {
    // A key ends the wait: it is taken at once.
    DoorSleepForInput(ms);
    return;
  }
  // Inside an escape sequence a key could not be taken: a plain sleep, so
  // a waiting key does not turn the wait into a spin.
  plat::Present(true);
  FossilFlush();
  plat::Dev().clock->Delay(ms);
  DoorRecheckKeys();
}

bool CursorJumped(int x, int y, int lastColumn, int lastRow) {
  if (y == lastRow && x != 1 && (x < lastColumn || x > lastColumn + 1)) return true;
  return y < lastRow - 1 || y > lastRow + 1;
}

void PadToEndOfRow() {
  int column = LocalScreen().WhereX();
  for (int n = 0; n < plat::Screen::kColumns && LocalScreen().WhereX() < plat::Screen::kColumns; ++n)
    DoorWrite(" ");
  LocalScreen().GotoXY(column, LocalScreen().WhereY());
  plat::Present();
}

uint8_t ShowPicture(std::string_view path, bool slideShow, bool* opened) {
  if (opened) *opened = false;
  int64_t size = 0;
  std::string host = plat::HostPath(path);
  std::string why;
  std::FILE* f = OpenPicture(host, size, why);
  if (f == nullptr) {
    DoorLog("picture " + DoorLogFileName(path) + ": cannot be opened, " + why);
    return ' ';
  }
  if (opened) *opened = true;
  // The log's line is made only for a log (its name is resolved again).
  if (DoorLogActive())
    DoorLog("picture " + DoorLogFileName(path) + ": opened, " + IntToText(static_cast<long>(size)) + " bytes");
  const uint32_t fullBlock = size > kBlockBytes ? kBlockBytes : static_cast<uint32_t>(size);
  uint32_t blockSize = fullBlock;
  int64_t remaining = size;
  std::optional<PictureBuffer> buffer;
  buffer.emplace(fullBlock);
  if (buffer->Data() == nullptr) {
    std::fclose(f);
    DoorWriteLn("Not enough memory to show " + std::string(path));
    DoorWrite(kEndPrompt);
    DoorReadKey();
    return ' ';
  }

  const bool ice = IcePicture(path, f);
  if (ice) DoorIceColors(true);
  // What the picture changes of the caller's terminal's modes is set back
  // after it.
  CallerModesMark();
  // The sysop sees the picture drawn, not the blank screen before it.
  plat::PresentLater();
  DoorClearScreen();
  HelpLine help;
  help.Show();

  AnimationTracker tracker;
  tracker.Restart();
  // A key typed before the picture began stops it at its first character.
  DoorRecheckKeys();
  LinePace pace;
  pace.Start(PictureBaud < 0 ? 0 : PictureBaud, plat::Dev().clock->MonotonicMs());
  uint8_t key = ' ';
  // Characters in the next run: from one after a key, doubling up to
  // kLongestRun, across the file's blocks; never more than the line holds,
  // or a modem caller's key would wait for all of it.
  uint32_t run = 1;
  const uint32_t longestRun =
      static_cast<uint32_t>(std::min<size_t>(kLongestRun, std::max<size_t>(1, FossilTransmitBuffer())));
  while (remaining > 0) {
    if (remaining < blockSize) blockSize = static_cast<uint32_t>(remaining);
    const uint32_t got = static_cast<uint32_t>(ReadBlock(f, buffer->Data(), blockSize, path));
    if (got < blockSize) {
      // The picture ends with what is left of it, and its prompt as ever.
      DoorLog("picture " + DoorLogFileName(path) + ": the file shrank while it was shown, " +
              IntToText(static_cast<long>(size - remaining + got)) + " of " + IntToText(static_cast<long>(size)) +
              " bytes shown");
      blockSize = got;
      remaining = 0;
    } else {
      remaining -= blockSize;
    }
    uint32_t i = 0;
    bool stop = false;
    key = ' ';
    while (i < blockSize && !stop) {
      if (Session.LocalMode) {
        uint8_t c = buffer->Data()[i++];
        WriteByte(c);
        help.After();
        tracker.After(c);
        if (tracker.Animated()) SpeedDelay(DisplaySpeed);
      } else if (PictureBaud < 0 && Session.CallerBaud >= 9600) {
        WriteByte(buffer->Data()[i++]);
        help.After();
        SpeedDelay(kFastLineSteps);
      } else {
        // No pause between characters, or the emulated line's pace: they
        // go out in runs, each in one piece to both screens, and the runs
        // grow from one character after every key, so a key still acts at
        // the next character. While the help line stands a run ends at the
        // very character that brings the cursor to its row, where the line
        // is erased.
        int64_t n = std::min(run, blockSize - i);
        int64_t now = 0;
        if (pace.Rate() > 0) {
          now = plat::Dev().clock->MonotonicMs();
          n = std::min(n, pace.Allowed(now));
        }
        if (n == 0) {
          PaceWait(pace.MsToSlice(now));
        } else {
          std::string_view bytes(reinterpret_cast<const char*>(buffer->Data() + i), n);
          if (help.Shown()) n = static_cast<int64_t>(DoorWriteBlockUntilRow(bytes, LastRow()));
          else DoorWriteBlock(bytes);
          pace.Sent(n);
          i += static_cast<uint32_t>(n);
          help.After();
          run = std::min(run * 2, longestRun);
        }
      }
      // A key never splits an escape sequence: it waits for its end.
      if (AnsiInSequence() || !DoorKeyWaiting()) continue;
      run = 1;
      key = Upper(DoorReadKey());
      if (key == 'F') {
        DisplaySpeed = static_cast<int16_t>(std::max(0, DisplaySpeed - kSpeedChange));
        if (PictureBaud >= 0) PictureBaud = LinePace::Faster(PictureBaud);
        key = ' ';
      } else if (key == 'S') {
        // Without bound, but a signed 16-bit count must not wrap to a
        // negative (no delay at all).
        DisplaySpeed = static_cast<int16_t>(
            std::min<int>(std::numeric_limits<int16_t>::max(), DisplaySpeed + kSpeedChange));
        if (PictureBaud >= 0) PictureBaud = LinePace::Slower(PictureBaud);
        key = ' ';
      } else {
        key = StopPrompt(slideShow);
        if (key == 'R') {
          DoorClearScreen();
          help.Forget();
          DoorGotoXY(1, 1);
          tracker.Restart();
          key = ' ';
          i = 0;
          if (blockSize < size) {
            // The file did not fit in one block: read it again from its
            // first byte.
            remaining = size;
            blockSize = fullBlock;
            std::fseek(f, 0, SEEK_SET);
            stop = true;
          }
        } else {
          stop = true;
          remaining = 0;
          key = slideShow && key == 'A' ? 'A' : 'Q';
        }
      }
      // After a key (a new rate, or a prompt that waited) the pace starts
      // again: no characters are owed for the time the door waited.
      pace.Start(PictureBaud, plat::Dev().clock->MonotonicMs());
    }
  }
  buffer.reset();
  std::fclose(f);
  // The picture's last characters go to the caller now when what comes
  // before the prompt may wait for the local copy still drawn beside the
  // line (a screen that shows it, a scroll region it may have set);
  // otherwise they go with the prompt, in one piece.
  if (!Session.LocalMode && LocalCopyBehind() && (plat::Dev().display->Watched() || !AnsiScrollRegionKnown()))
    FossilFlush();
  // The picture may end inside a sequence (never finished, or the file cut
  // short there): it ends with the picture, or the sysop's screen would
  // take the end prompt's first letter, or all of it, into the sequence
  // (and pad the prompt's row wrongly for the caller too). The caller's
  // terminal ends it at the door's next ESC (its colours, the prompt's place).
  if (AnsiInSequence()) AnsiEndSequence();
  DoorResetIdle();
  // A scroll region the picture set ends with it, on both screens (its
  // end homes the cursor; the prompt places it anyway).
  if (AnsiScrollRegionSet()) DoorWrite("\x1b[r");
  if (!Session.LocalMode) DoorWriteRemote(CallerModesUndo(true));
  DoorSetBackground(0);
  DoorSetColor(Session.NormalForeground);
  if (key == ' ') key = EndPrompt(slideShow);
  // The picture stays in its colours until its prompt is answered.
  if (!Session.LocalMode) DoorWriteRemote(CallerModesUndo(false));
  if (ice) DoorIceColors(false);
  return Upper(key);
}
