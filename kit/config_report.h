// Problems of the configuration files, each named by its file and line.
// A running door reports those it stops on to standard error and the log
// (whatever it shows the caller); `lumadex --check` collects every problem,
// those the door would pass over too, and the readers go on after each.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct ConfigProblem {
  std::string file;  // the file's path on disk, as the sysop can open it
  int line = 0;      // 0: the file as a whole
  std::string text;
};

// "FILE:LINE: text" (or "FILE: text" for the file as a whole).
std::string ConfigProblemText(const ConfigProblem& problem);

// From ConfigCheckBegin to ConfigCheckEnd the readers report into the
// check and never stop the program.
void ConfigCheckBegin();
std::vector<ConfigProblem> ConfigCheckEnd();
bool ConfigChecking();

// A problem the door goes on after (an unknown keyword, a missing folder):
// kept by a check, said nowhere by a running door.
void ConfigNotice(std::string_view file, int line, std::string_view text);

// A problem the door stops on. In a check: kept, and the reader goes on
// (returns). Otherwise: written to standard error and the log; the reader
// then shows its own message and ends the program.
void ConfigStopProblem(std::string_view file, int line, std::string_view text);

// Opens the log before a stop when none is open yet (the door knows where
// its configuration names it); nullptr: none.
extern void (*OpenLogForConfigStop)();
