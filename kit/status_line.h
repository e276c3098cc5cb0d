// The sysop's status line on the bottom local line: the caller's name, the
// door's name and node, the filter indicator and the time-left clock. Local
// only; the caller never sees it.
#pragma once
#include <string_view>

// Brings the status line on line Session.ScreenLines up to date: the whole
// line when StatusRedraw is set (then clears it), otherwise the filter
// indicator and the clock only. The local window, cursor (position and
// visibility), attribute and LocalForeground/LocalBackground are as they
// were afterwards. Does nothing when ScreenLines is not a line of the
// local screen.
void DoorUpdateStatusLine();

// A full redraw now (after the door drew over the status line).
void DoorRedrawStatusLine();

// A word for the sysop on the status line, in place of the caller's and
// the door's names, for kNoticeSeconds; then the line is drawn whole again.
// Local only, like the line itself.
constexpr int kNoticeSeconds = 5;
void DoorStatusNotice(std::string_view text);
