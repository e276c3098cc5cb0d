// The caller's stream: every byte the door sends the caller passes one chain
// of filters, in this order:
//  1. the tunes as MUSICINTRO asks (for text the local interpreter reads
//     too: the door's own sequences hold no tune);
//  2. the watch over the modes a picture changes on the caller's terminal
//     (kit/caller_modes), which only looks;
//  3. the VT form, for a caller whose terminal is VT-style (kit/vt_form);
//  4. the charset, on the line itself (CHARSET UTF8, kit/fossil).
// A BBS terminal's bytes pass steps 2 and 4 as they were.
#pragma once
#include <string_view>

class VtForm;

// Text for the caller. localCopy: the same text goes to the local
// interpreter (DoorWrite), so its tunes are the caller's business of step 1.
void CallerSend(std::string_view text, bool localCopy);
// What the VT form still holds back goes out (see VtForm::Settle).
void CallerSettle();
// A new call, or the session's start: the chain forgets where it stood.
void CallerStreamReset();
// The VT form's model of the caller's DOS screen (for tests and the
// picture's prompts).
VtForm& CallerVtForm();
