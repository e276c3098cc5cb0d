// The door's program-wide state that outlives one screen.
#pragma once
#include <cstdint>

// Delay steps after each character of an animated picture on the local
// screen; changed with S and F during any picture and kept for the session.
extern int16_t DisplaySpeed;

// The browser is showing the contents of an unpacked archive.
extern bool InsideArchive;
