#include "kit/caller_client.h"

#include <algorithm>

#include "kit/fossil.h"
#include "kit/session.h"
#include "platform/telnet_parser.h"

namespace {

constexpr int kDosRows = 25;

// The rows a caller's screen may have, as the VT form holds them: a window
// of one row has no room for a prompt below a picture, so a client that
// claims it has told nothing usable.
constexpr int kFewestRows = 2;
constexpr int kMostRows = 255;

int UsableRows(int rows) { return rows < kFewestRows ? 0 : std::min(rows, kMostRows); }

}  // namespace

const plat::TelnetClientInfo* DoorCallerClient() {
  plat::Line* line = FossilLine();
  return line ? line->Client() : nullptr;
}

int DoorCallerRows() {
  const plat::TelnetClientInfo* info = DoorCallerClient();
  if (info != nullptr && UsableRows(info->rows) > 0) return UsableRows(info->rows);
  return UsableRows(Session.CallerRows) > 0 ? UsableRows(Session.CallerRows) : kDosRows;
}
