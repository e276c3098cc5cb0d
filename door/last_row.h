// The last row of the caller's page: row 25 in a local session, row 24 when
// the status line holds row 25 for the sysop. The end prompts, the help
// line and the picture's own last row are put there.
#pragma once
#include "kit/session.h"

inline int LastRow() { return Session.LocalMode ? 25 : 24; }
