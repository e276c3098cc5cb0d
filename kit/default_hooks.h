// What the kit does when the door has not said otherwise: the default hooks
// (the sysop's shell on Alt-D, the idle time-out, the lost carrier, /R
// without a restart procedure, an unknown keyword in the kit's
// configuration, the More prompt of a full page, the end of a session
// whose minutes are spent, the sysop's keys in a key wait), and the
// caller's stream tied to the line so that a new line starts it afresh.
// Apart from the session record, which they act on, so that the record
// includes nothing of the kit; above every module they name, so that the
// modules below call them only through the hooks.
#pragma once

// Installs the default hooks and ties the caller's stream to the line.
void DoorKitInit();
