// The area menu's F (FIND ON): the caller types words, every area is
// searched, and the hits are browsed as an area of their own, "Found N for
// WORDS": pictures, the slide show, tags, I, and Q back to the menu.
#pragma once

// Asks for the words, searches and browses the hits; true when a list of
// hits was browsed (the menu is drawn again), false when the caller typed
// nothing or nothing was found (that was said in one line).
bool FindAndBrowse();
