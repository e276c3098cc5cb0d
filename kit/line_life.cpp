#include "kit/line_life.h"

#include <algorithm>
#include <cstdint>

#include "kit/fossil.h"
#include "kit/local_text.h"
#include "kit/session.h"
#include "kit/video.h"
#include "platform/files/exit_chain.h"
#include "platform/line.h"

namespace {

plat::ExitProc previousExitProc = nullptr;

}  // namespace

void FossilOpen() {
  if (!FossilInit()) {
    if (!FossilError().empty()) DoorLocalWriteLn(FossilError());
    DoorLocalWriteLn("Somebody stole the Fossil");
    DoorLocalWriteLn("A fossil is required to run this program");
    plat::Halt(255);
  }
  Session.FossilActive = true;
  FossilSetBaud(Session.LockedBaud > 0 ? Session.LockedBaud : Session.CallerBaud);
  // A caller who stops taking what is sent would hold the door in a write
  // for good, beyond every limit: after the idle time (or, with none, the
  // time the call has left) of taking nothing, the caller counts as gone.
  int64_t stallSeconds = Session.IdleTime > 0 ? Session.IdleTime
                                              : std::max<int64_t>(60, (Session.TimeLeft + Session.TimeCredit) * 60LL);
  if (plat::Line* line = FossilLine()) line->SetStallLimitMs(stallSeconds * 1000);
}

void FossilClose() {
  if (Session.LocalMode || !Session.FossilActive) return;
  FossilFlush();
  DoorLocalWriteLn("De-initializing fossil.");
  FossilDeinit();
  Session.FossilActive = false;
}

void FossilSuspend() {
  if (!Session.FossilActive) return;
  Session.FossilActive = false;
  FossilFlush();
  if (plat::Line* line = FossilLine()) line->Suspend();
}

void FossilResume() { FossilOpen(); }

void DoorExitHandler() {
  plat::ExitProcedure = previousExitProc;
  FossilClose();
  if (Session.Restore25OnExit && Session.Lines43) Video25Lines();
  CursorNormal();
}

void DoorInstallExitHandler() {
  previousExitProc = plat::ExitProcedure;
  plat::ExitProcedure = DoorExitHandler;
}
