// The VT form of the caller's stream. Door output is written for a DOS
// screen, and BBS terminals draw it as one; a VT-style terminal differs in a
// few places, and this filter changes only those, from where a DOS screen's
// cursor stands after every byte:
//  - Writing column 80 moves a DOS cursor to the next row at once
//    (scrolling at the bottom); a VT terminal holds it at column 80 until
//    the next character. Another character settles it the same way on
//    both; before anything else (a line end, a cursor move, a colour, an
//    erase) the filter sends CR LF, where the DOS cursor already is.
//  - ESC [ 2 J homes a DOS cursor, not a VT one: ESC [ H follows it. A form
//    feed clears a DOS screen and is a line feed to a VT terminal: it goes
//    as ESC [ 2 J ESC [ H.
//  - ESC [ s and ESC [ u save and restore the DOS cursor alone; a VT
//    terminal has no such pair (or saves its colours with it). The save is
//    kept here; the restore goes as a cursor position.
//  - A tab writes blanks on a DOS screen up to the next stop; on a VT
//    terminal it only moves. The blanks are sent.
//  - Tunes (ESC [ M ... Ctrl-N and the other introducers) are Delete Line
//    and text to a VT terminal, which plays no music: they are left out.
//  - The DOS screen draws every byte but BEL, BS, CR, LF and ESC as a
//    glyph (a heart, a smiley); a VT terminal takes the low ones as
//    controls. The charset that follows draws them as glyphs (UTF-8), or,
//    on a CP437 VT terminal, they go as blanks so the row keeps its place.
//  - What a DOS screen does not carry out is not sent: private modes,
//    reports, sequences with intermediate bytes, SGR numbers other than 0,
//    1, 5, 7, 27, 30..37 and 40..47, an ESC without "[", a sequence a line
//    end or a stray byte broke off.
//  - Insert and Delete Line end with the DOS cursor's place (a VT terminal
//    may take the cursor to column 1).
//  - iCE colours: while the door has a BBS terminal in bright-background
//    mode (ESC [ ? 3 3 h, which VT terminals do not know), the blink bit is
//    a bright background: SGR 5 goes as the background 100..107 of the
//    colour, and every background after it so, until SGR 0.
// Scroll regions (ESC [ top ; bottom r) pass: the local screen keeps them
// as a VT terminal does, and so does this model.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/ansi_parser.h"

class VtForm {
 public:
  // The caller's screen height (25 unless the client told another).
  void SetRows(int rows);
  // Whether the caller's terminal takes UTF-8 (glyph controls pass for the
  // charset to draw) or CP437 (they go as blanks).
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  // BEL bytes QUIET keeps from the local screen are sent, but are no part
  // of a sequence for the local parser; the same here.
  void SetQuietBells(bool quiet) { quietBells_ = quiet; }

  // Appends the VT terminal's bytes for the DOS bytes in.
  void Filter(std::string_view in, std::string& out);
  // Sends what the DOS screen has done and the VT terminal still holds back
  // (the wrap after column 80), so both stand alike now.
  void Settle(std::string& out);
  // Start of a call: a DOS screen's cursor at home, nothing saved, no region.
  void Reset();

  int Column() const { return x_; }
  int Row() const { return y_; }

 private:
  class Events;

  void Glyph(uint8_t c, std::string& out);
  void LineFeed();
  void Sequence(std::string_view seq, std::string& out);
  void Colours(std::string_view seq, std::string& out);
  void Ice(bool on, std::string& out);
  void Place(std::string& out) const;

  AnsiParser parser_;
  int rows_ = 25;
  int x_ = 1, y_ = 1;
  int savedX_ = 0, savedY_ = 0;
  int top_ = 1, bottom_ = 25;
  bool region_ = false;
  // Column 80 was written: the DOS cursor went on, the VT one waits.
  bool wrapHeld_ = false;
  // An abandoned ESC took bold and blink from the DOS colours without a
  // visible change: the next colour sequence must take them too.
  bool dropBoldBlink_ = false;
  bool utf8_ = false;
  bool quietBells_ = false;
  // iCE colours, and the DOS colours' background (ANSI order) and blink.
  bool ice_ = false;
  unsigned background_ = 0;
  bool blink_ = false;
};
