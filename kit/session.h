// The kit's single record of the caller, the line, the time and the kit's
// settings, and the replaceable procedures through which the door
// changes what the kit does.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Bounds of the record's texts; a longer value is cut when it is stored.
constexpr size_t kNameBound = 40;
constexpr size_t kPathBound = 70;
constexpr size_t kDoorNameBound = 60;
constexpr size_t kTypeAheadBound = 80;
constexpr size_t kFileNameBound = 80;

// Cuts text to bound characters.
inline std::string Bounded(std::string text, size_t bound) {
  if (text.size() > bound) text.resize(bound);
  return text;
}

// The two families of callers' terminals.
enum class TerminalFamily : uint8_t {
  kAuto,  // chosen from what the caller's client tells, else kBbs
  kBbs,   // built for BBSes: a DOS screen (wrap at column 80 at once, a clear homes)
  kVt,    // VT-style (xterm and its kin): the wrap waits, a clear stays
};

// The introducer the caller's terminal gets for a tune: as the file has it,
// ESC [ N, ESC [ |, or no tune at all.
enum class MusicIntro : uint8_t { kAsFile, kN, kBar, kOff };

struct DoorSession {
  // Caller and line
  std::string UserFirstName, UserLastName;
  uint16_t AccessLevel = 0;
  int16_t Graphics = 0;
  bool AnsiColors = false;
  bool LocalAnsi = false;
  bool LocalMode = false;
  int32_t CallerBaud = 0;
  uint8_t ComPort = 0;
  int32_t LockedBaud = 0;
  // EMULATEBAUD: the line rate pictures are paced at for a remote caller,
  // in bits a second (0: no pause at all); -1 when the keyword is absent.
  int32_t EmulateBaud = -1;
  uint8_t NodeNumber = 0;
  uint8_t BbsType = 0;
  std::string BbsPath;
  std::string BbsName;
  std::string SysopFirstName, SysopLastName;
  std::string DoorName;

  // Time
  int16_t TimeLeft = 0;
  int16_t TimeCredit = 0;
  std::array<uint16_t, 4> StartTime{};  // hour, minute, second, hundredths
  int16_t MaxTime = 0;
  int16_t MinTime = 0;
  int16_t IdleTime = 0;
  int16_t IdleCountdown = 0;
  uint16_t LastSecond = 0;
  bool TimeLimitOn = false;
  std::string TimeOutFile;

  // Colours and screen
  bool ColorScreen = false;
  int16_t NormalForeground = 0, NormalBackground = 0;
  int16_t HighlightColor = 0;
  std::array<int16_t, 3> PromptColors{};
  int16_t StatusForeground = 0, StatusBackground = 0;
  int16_t ChatUserColor = 0, ChatSysopColor = 0;
  int16_t CurrentForeground = 0, CurrentBackground = 0;
  int16_t LocalForeground = 0, LocalBackground = 0;
  std::array<uint8_t, 16> ForegroundRemap{};
  std::array<uint8_t, 8> BackgroundRemap{};
  bool StatusLineOn = false;
  bool StatusRedraw = false;
  // A word for the sysop shown on the status line until StatusNoticeUntilMs
  // (the clock's MonotonicMs); empty: none.
  std::string StatusNotice;
  int64_t StatusNoticeUntilMs = 0;
  bool FilterAllowed = false;
  bool FilterOn = false, FilterShown = false;
  bool Lines43 = false;
  bool Restore25OnExit = false;
  int16_t ScreenLines = 0;
  bool Quiet = false;
  // iCE colours (ICECOLORS): pictures drawn for them get bright backgrounds
  // for their blink bit, on both screens.
  bool IceColors = false;
  // MUSICINTRO: how the caller receives each tune.
  MusicIntro TuneIntro = MusicIntro::kAsFile;

  // Input, paging and line state
  int16_t LineCount = 0;
  bool PagingOn = false;
  uint8_t PendingKey = 0;
  std::string TypeAhead;
  bool TypeAheadAllowed = false;
  bool CarrierLost = false;
  bool FossilActive = false;
  std::string SwapFileName;
  // SYSOPSHELL: Alt-D may start the sysop's shell. Off unless the sysop
  // turns it on; a local session (/L, /S) starts with it on.
  bool SysopShellOn = false;

  // Line settings of the Linux kit: where the caller's line is (COMDEVICE)
  // and the caller's character set (CHARSET).
  std::string ComDevice;
  bool Utf8Caller = false;
  // CHARSET was given: an automatic terminal choice leaves it alone.
  bool CharsetChosen = false;
  // TERMINAL: the family of the caller's terminal as the sysop set it;
  // kAuto asks the caller's client where it can.
  TerminalFamily Terminal = TerminalFamily::kAuto;
  // The family the door speaks to: a VT-style terminal gets the VT form of
  // the stream (kit/vt_form), a BBS terminal the bytes as they are.
  bool VtCaller = false;
  // What the caller's client told of itself (telnet TERMINAL-TYPE and
  // NAWS); empty and 0 when it told nothing.
  std::string CallerTermType;
  int16_t CallerRows = 0, CallerColumns = 0;
};

struct DoorHooks {
  void (*OnSysopShell)() = nullptr;
  void (*OnIdleTimeout)() = nullptr;
  void (*OnCarrierLost)() = nullptr;
  void (*OnRestart)(uint8_t node) = nullptr;
  void (*OnUnknownKeyword)(const std::string& line) = nullptr;
  // The page is full while paging is on (kit default: DoorMorePrompt).
  void (*OnMore)() = nullptr;
  // The caller's minutes are spent (fewer than MinTime left with the time
  // limit on). The kit's default shows TIMEOUTFILE, else the "Time limit
  // exceeded" notice, and ends the session with exit code 0; the time check
  // does not call it again while it runs.
  void (*OnTimeLimit)() = nullptr;
  // An extended key from the local keyboard, by its scan code: the key to
  // deliver, or 0 when it was the sysop's (kit default: DoorSysopKey).
  int (*OnSysopKey)(int scan) = nullptr;
  // DoorStart knows the node and the caller and is about to open the
  // caller's line (in every mode; nullptr: nothing to do). A door that
  // keeps one door per node refuses a second here, before anything of it
  // reaches the line; it may end the program.
  void (*OnNodeKnown)() = nullptr;
};

extern DoorSession Session;
extern DoorHooks Hooks;

// Puts every configurable field to its default (not the time settings, not
// BbsPath, not the access level).
void DoorSetDefaults();

// Back to the state before anything ran: all zero, no hooks (for tests).
void DoorSessionClear();
