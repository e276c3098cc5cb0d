// Our own ANSI test pictures, generated: colours, bright and blink, cursor
// moves, save and restore, clearing, wraps at the right edge and scrolling
// at the bottom, CP437 block and line characters, tabs and tunes.
#pragma once
#include <cstdint>
#include <string>

namespace pictures {

struct Options {
  int tokens = 400;     // pieces of text or sequences
  bool tunes = true;    // ESC [ M ... Ctrl-N between the pieces
};

// A picture in CP437 bytes from a seed; the same seed gives the same bytes.
// Every picture starts with ESC [ 0 m and uses only well-formed sequences.
std::string Generate(uint32_t seed, Options options = {});

// Hand-made pictures that aim at one behaviour each.
std::string ColourBars();
std::string FramedBox();
std::string WrapAtTheBottom();

}  // namespace pictures
