#include "kit/default_hooks.h"

#include "kit/caller_stream.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/show_file.h"
#include "kit/sysop_keys.h"
#include "kit/sysop_shell.h"
#include "kit/video.h"
#include "platform/files/exit_chain.h"

namespace {

void DefaultIdleTimeout() {
  DoorLogEndReason("idle");
  DoorWriteLn("\a\a");
  DoorWriteLn("Keyboard timeout -- closing door");
  plat::Halt(0);
}

void DefaultTimeLimit() {
  DoorLogEndReason("time limit");
  CursorNormal();
  if (!Session.TimeOutFile.empty()) {
    DoorShowFile(Session.TimeOutFile);
  } else {
    DoorWriteLn("\a\a");
    DoorWriteLn("(*** Time limit exceeded ***)");
  }
  DoorWriteLn("");
  plat::Halt(0);
}

void DefaultCarrierLost() {
  DoorLogEndReason("carrier lost");
  DoorLocalWriteLn("");
  DoorLocalWriteLn("Carrier Dropped, returning to BBS.");
  Session.CarrierLost = true;
  plat::Halt(0);
}

void DefaultRestart(uint8_t) {
  DoorLocalWriteLn("\a\a/R is an invalid command -- Door Stopped");
  plat::Halt(0);
}

void DefaultUnknownKeyword(const std::string&) {}

}  // namespace

void DoorKitInit() {
  Hooks.OnSysopShell = DoorRunComspec;
  Hooks.OnIdleTimeout = DefaultIdleTimeout;
  Hooks.OnCarrierLost = DefaultCarrierLost;
  Hooks.OnRestart = DefaultRestart;
  Hooks.OnUnknownKeyword = DefaultUnknownKeyword;
  Hooks.OnMore = DoorMorePrompt;
  Hooks.OnTimeLimit = DefaultTimeLimit;
  Hooks.OnSysopKey = DoorSysopKey;
  Hooks.OnNodeKnown = nullptr;  // the kit keeps no node of its own
  FossilOnNewLine(CallerStreamReset);
}

