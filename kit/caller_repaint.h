// The caller's screen drawn again from the local console model, which holds
// what the door last drew there: after a notice the sysop's local screens
// wrote over the caller's page.
#pragma once

// Clears the caller's screen and draws rows 1..rows of the local screen,
// each cell in its colours, then puts the caller's cursor and colours where
// the local screen has them. Only while the caller has ANSI (Graphics 3);
// nothing in local mode or without a carrier.
void DoorRepaintCaller(int rows);
