// The local copy of a long picture drawn on a thread of its own, beside the
// caller's line: the line takes the picture at its own rate while the local
// interpreter works, and the two meet whenever anything else looks at or
// touches the local console model (its catch-up hook), so every other part
// of the door sees the model as if it had been drawn in place.
#pragma once
#include <functional>
#include <string_view>

// A second processor is there to draw on (with one, drawing beside would
// only take turns with the line).
bool LocalCopyThreadUseful();

// Hands bytes to the thread, which runs them through draw in order, after
// everything handed over before. The console model (plat::Dev().screen)
// waits for the thread at its next access from any other thread. Only the
// door's own thread hands bytes over; draw must touch nothing but the
// model and the interpreter's own state.
void LocalCopyHand(std::string_view bytes, void (*draw)(std::string_view));

// A change to the model (a colour, a place, text) made after everything
// handed over before, on the drawing thread while it is behind, else at
// once: the door goes on without waiting for the drawing. Like draw, it
// touches nothing but the model.
void LocalCopyChange(std::function<void()> change);

// Returns once everything handed over is drawn: at once when nothing is,
// and on the drawing thread itself.
void LocalCopyCatchUp();

// True while bytes handed over may not all be drawn yet.
bool LocalCopyBehind();
