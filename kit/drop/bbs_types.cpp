#include "kit/drop/bbs_types.h"

#include "kit/drop/command_line_callers.h"
#include "kit/drop/callinfo.h"
#include "kit/drop/chain_txt.h"
#include "kit/drop/door32.h"
#include "kit/drop/door_sys.h"
#include "kit/drop/dorinfo.h"
#include "kit/drop/gtuser.h"
#include "kit/drop/info_bbs.h"
#include "kit/drop/lastus.h"
#include "kit/drop/pcboard.h"
#include "kit/output.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"

void DoorReadCallerData() {
  switch (Session.BbsType) {
    case kBbsLineA: DoorReadLineA(); return;
    case kBbsLineB: DoorReadLineB(); return;
    case kBbsPcb12: DoorReadPcbSys12(); return;
    case kBbsWwiv: DoorReadChainTxt(); return;
    case kBbsQuick: DoorReadDorinfo(kBbsQuick); return;
    case kBbsRbbs: DoorReadDorinfo(kBbsRbbs); return;
    case kBbsPhoenix: DoorReadInfoBbs(); return;
    case kBbsWildcat: DoorReadCallinfo(); return;
    case kBbsPcb14: DoorReadPcbSys14(); return;
    case kBbsOpus: DoorReadLastus(); return;
    case kBbsGt: DoorReadGtUser(); return;
    case kBbsRa: DoorReadDorinfo(kBbsRa); return;
    case kBbsGenesis: DoorReadCallinfoGenesis(); return;
    case kBbsDoorSys: DoorReadDoorSys(); return;
    case kBbsDoor32: DoorReadDoor32(); return;
    default:
      DoorLocalWriteLn("^G^GInvalid BBS Software type");
      plat::Halt(255);
  }
}
