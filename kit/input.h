// Input from both sides: the caller's line and the local keyboard, polled in
// one loop that also runs the sysop keys, the carrier check and the time check.
#pragma once
#include <string>

#include "kit/caller_keys.h"

uint8_t DoorReadKey();
uint8_t DoorReadFilteredKey();
// A key can be read now. Cheap enough to ask between every two characters
// sent: the line and the keyboard themselves are asked at most once a
// millisecond (see KeyGate), and at once after a key was read or a sleep.
bool DoorKeyWaiting();
// After a pause the door made outside the input loop: the next
// DoorKeyWaiting asks the line and the keyboard at once.
void DoorRecheckKeys();

// A new session's input: no key taken yet from either side (so neither has
// had its turn), none from a cursor sequence, the kernel asked at the next
// check.
void DoorInputReset();
// The page is full (24 lines since the last prompt, paging on): "<More>"
// and a key, then the prompt is taken off both screens. The kit's default
// Hooks.OnMore.
void DoorMorePrompt();
std::string DoorReadLine();
uint8_t DoorWaitKey();
std::string DoorNextStacked();

// True when the last DoorWaitKey got its key from the caller's line.
extern bool KeyFromRemote;

// What follows an ESC that the last DoorWaitKey gave: read from that side
// alone (fromCaller: the caller's line, else the local keyboard with the
// sysop keys), its first byte only if it is there already, the rest of a
// sequence within kSequenceRestMs. DoorReadKey and the file browser read
// the callers' cursor and page keys through it.
AfterEscape DoorReadAfterEscape(bool fromCaller);

// One key from the local keyboard only, for the sysop's local-only screens
// and prompts: the caller's line is not read (its keys stay queued) and the
// wait sleeps on the keyboard alone. An extended key gives 0 with its scan
// code still to read. With no keyboard at all it answers Enter at once. A
// lost carrier or a hang-up signal meanwhile ends the session
// (Hooks.OnCarrierLost), within a quarter of a second.
int DoorLocalKey();

// Sleeps until a key may be waiting on either side or the next clock
// second begins (never longer than maxMs).
void DoorSleepForInput(int maxMs);
