// The local ANSI interpreter: executes the cursor, colour and clearing
// sequences of the local copy of all output on the local console
// (plat::Dev().screen, positions relative to its window) and plays ANSI
// music. Everything here acts on the local side only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// One character of the local copy (DoorWrite calls it per character when
// LocalAnsi is set). Returns after any tune it completes has been played.
void AnsiLocalChar(uint8_t ch);
// AnsiLocalChar for every byte in order, plain text drawn in runs.
void AnsiLocalWrite(std::string_view bytes);
// AnsiLocalWrite for a long run of a picture: drawn on the drawing thread
// beside the caller's line when it holds no tune and no bell, else here.
// Either way the model, the colours and AnsiInSequence read as if it had
// been drawn here.
void AnsiLocalWriteBeside(std::string_view bytes);

// AnsiLocalWrite of the bytes up to the first one after which the cursor
// stands on the window's row `row` or below, outside any sequence: how many
// were drawn (all of them when that never happens). Drawn here, for bytes
// that hold no sound (see AnsiLocalSilentPrefix).
size_t AnsiLocalWriteUntilRow(std::string_view bytes, int row);
// How many of the bytes, from the first, sound nothing where the parser
// stands: no bell, no tune started or going on. Those may be drawn before
// the caller has them; a sound is made when the caller has its bytes.
size_t AnsiLocalSilentPrefix(std::string_view bytes);

// Executes one control sequence: ESC "[" parameters and the final byte as
// its last. The ones a PC screen knows are carried out (cursor moves and
// places, save and restore, colours, erase in display and in line, insert
// and delete line), and the scroll region the callers' terminals keep; the
// rest are dropped. Tunes are played apart, unless Session.Quiet (QUIET)
// mutes local music.
void AnsiDispatch(std::string_view seq);

// One SGR number: 0 normal, 1 bold, 5 blink, 7 reverse, 27 not reverse,
// 30..37 foreground, 40..47 background; then the console's attribute is
// set from the interpreter's colours.
void AnsiSetAttribute(uint16_t n);

// The door's own colour sequence to the caller (DoorSetColor,
// DoorSetBackground): the interpreter's colours follow it as the caller's
// terminal does, so that a picture's next SGR builds on the colours the
// caller has, not on those the last picture left. The console's attribute
// is the door's business (DoorLocalColor) and stays.
void AnsiFollowSgr(std::string_view seq);

// Program start: no sequence, colours 15 on 0, no bold or blink, saved
// cursor 0,0; MusicReset. (Music mute is Session.Quiet, whose default is
// off.)
void AnsiReset();

// A picture set a scroll region (ESC [ top ; bottom r) that is still in
// force: ESC [ r ends it.
bool AnsiScrollRegionSet();
// AnsiScrollRegionSet answers without waiting for the local copy still
// drawn beside the line.
bool AnsiScrollRegionKnown();

// True while a sequence is being collected instead of shown; the picture
// display takes no key then.
bool AnsiInSequence();
// Ends a sequence the bytes so far left unfinished (a picture that ends
// inside one) as the next ESC would end it: a tune plays what it holds, any
// other sequence is dropped. What the door writes after it is text.
void AnsiEndSequence();
