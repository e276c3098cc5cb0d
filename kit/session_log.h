// The session log (LOGFILE): one line per event of the session, stamped
// with the time and the node. Nothing is written while no log is open.
// Only what is named here is ever logged: the caller's name, the line, the
// rate and the time; never a password or anything else a drop file holds.
#pragma once
#include <string>
#include <string_view>

// The log's host path for its configured name: every "#" stands for the
// node number; DOS names and Linux paths both go through the resolver.
std::string DoorLogPath(std::string_view name, int node);

// The file a DOS or host name stands for, as the log names it: its path on
// disk from the root, as a sysop can copy it (the name as given when it
// resolves nowhere).
std::string DoorLogFileName(std::string_view name);

// Opens the log for appending; when it cannot be opened the sysop is told
// on the local screen (and standard error when headless) and the door goes
// on without one.
void DoorLogOpen(std::string_view name);
void DoorLogClose();
bool DoorLogActive();

// Appends one event line.
void DoorLog(std::string_view event);

// "session start": the caller, the line, the rate and the minutes left.
void DoorLogSessionStart();

// A sysop key taken by the input loop (its scan code); other codes are not
// logged.
void DoorLogSysopKey(int scan);

// Why the session is ending ("carrier lost", "idle", "time limit",
// "run-time error"); the first reason given stands.
void DoorLogEndReason(std::string_view reason);

// "session end" with the reason given, or "quit" when the door ended by
// itself, or the exit code when it halted for another reason.
void DoorLogSessionEnd(int exitCode);
