// The PC's key codes by name: the scan codes that follow a 0 for extended
// keys (cursor block, function keys, Alt combinations), as the keyboard, the
// sysop keys, the spy and the callers' cursor sequences all speak them.
#pragma once

namespace plat {

// The cursor block.
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPgUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPgDn = 81;
constexpr int kScanInsert = 82;
constexpr int kScanDelete = 83;

// Function keys: F1..F10 run on from 59, F11 and F12 lie apart.
constexpr int kScanF1 = 59;
constexpr int kScanF11 = 133;
constexpr int kScanF12 = 134;
constexpr int FunctionKeyScan(int n) { return n <= 10 ? kScanF1 + (n - 1) : kScanF11 + (n - 11); }
constexpr bool IsFunctionKeyScan(int scan) {
  return (scan >= kScanF1 && scan < kScanF1 + 10) || scan == kScanF11 || scan == kScanF12;
}

// Ctrl-2 (Ctrl-@): the PC gives it as an extended key, never as a lone 0.
constexpr int kScanCtrl2 = 3;

// Alt + a letter, by the letter's row on the keyboard: "a".."z".
constexpr int kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int AltLetterScan(char lower) { return kAltLetterScan[lower - 'a']; }
constexpr int kScanAltC = AltLetterScan('c');
constexpr int kScanAltD = AltLetterScan('d');
constexpr int kScanAltF = AltLetterScan('f');
constexpr int kScanAltH = AltLetterScan('h');
constexpr int kScanAltI = AltLetterScan('i');
constexpr int kScanAltX = AltLetterScan('x');

// Alt + a digit of the top row: Alt-1 .. Alt-9, then Alt-0.
constexpr int kScanAlt1 = 120;
constexpr int kScanAlt0 = 129;

}  // namespace plat
