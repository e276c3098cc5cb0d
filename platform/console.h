// Which local console the program has: the sysop's terminal or none.
#pragma once
#include <string>

namespace plat {

// Puts the terminal display and keyboard in place when standard input and
// output are a terminal and LUMADEX_DISPLAY is not "none"; otherwise the
// headless console (no display, no keyboard). Nothing is drawn on the
// terminal until ClaimLocalConsole, or at the end when it never comes.
void OpenLocalConsole();

// The terminal is the sysop's (no caller is on it): the local screen is
// drawn on it from now on.
void ClaimLocalConsole();

// Drops the terminal display without printing anything on standard output
// (the caller's line is about to use it); the console model lives on.
void HeadlessConsole();

// Gives the terminal back; the last local screen stays printed on it.
// Then the reports kept for the end go to standard error, unless that is
// the caller's stream.
void CloseLocalConsole();

// A report line for standard error once the console is closed (a
// terminal that shows the local screen cannot take it before).
void ReportToStderrAtEnd(const std::string& line);

// Writes a report line to standard error unless the sysop's terminal
// shows the local screen (which keeps it readable after the end).
void ReportToStderrWhenHeadless(const std::string& line);

// Around a child program: the terminal goes to the child and comes back.
void SuspendLocalConsole();
void ResumeLocalConsole();

}  // namespace plat
