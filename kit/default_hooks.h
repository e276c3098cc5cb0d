// What the kit does when the door has not said otherwise: the default hooks
// (the sysop's shell on Alt-D, the idle time-out, the lost carrier, /R
// without a restart procedure, an unknown keyword in the kit's
// configuration, the More prompt of a full page). Apart from the session record, which they act on, so
// that the record includes nothing of the kit.
#pragma once

// Installs the default hooks.
void DoorKitInit();
