// The sysop's status line on the bottom local line: the caller's name, the
// door's name and node, the filter indicator and the time-left clock. Local
// only; the caller never sees it.
#pragma once

// Brings the status line on line Session.ScreenLines up to date: the whole
// line when StatusRedraw is set (then clears it), otherwise the filter
// indicator and the clock only. The local window, cursor (position and
// visibility), attribute and LocalForeground/LocalBackground are as they
// were afterwards. Does nothing when ScreenLines is not a line of the
// local screen.
void DoorUpdateStatusLine();

// A full redraw now (after the door drew over the status line).
void DoorRedrawStatusLine();
