#include "kit/config_report.h"

#include "kit/session_log.h"
#include "kit/text_util.h"
#include "platform/console.h"

void (*OpenLogForConfigStop)() = nullptr;

namespace {

bool checking = false;
std::vector<ConfigProblem> problems;

// What a problem quotes from the file may be any bytes (a binary file named
// as the configuration): its control bytes are shown, never obeyed by the
// sysop's terminal. A tab stays a tab.
ConfigProblem Make(std::string_view file, int line, std::string_view text) {
  return {DoorLogFileName(file), line, VisibleControls(text, "\t")};
}

}  // namespace

std::string ConfigProblemText(const ConfigProblem& p) {
  return p.file + (p.line > 0 ? ":" + IntToText(p.line) : std::string()) + ": " + p.text;
}

void ConfigCheckBegin() {
  checking = true;
  problems.clear();
}

std::vector<ConfigProblem> ConfigCheckEnd() {
  checking = false;
  std::vector<ConfigProblem> out;
  out.swap(problems);
  return out;
}

bool ConfigChecking() { return checking; }

void ConfigNotice(std::string_view file, int line, std::string_view text) {
  if (checking) problems.push_back(Make(file, line, text));
}

void ConfigStopProblem(std::string_view file, int line, std::string_view text) {
  ConfigProblem p = Make(file, line, text);
  if (checking) {
    problems.push_back(std::move(p));
    return;
  }
  plat::ReportToStderrAtEnd("lumadex: " + ConfigProblemText(p));
  if (!DoorLogActive() && OpenLogForConfigStop) OpenLogForConfigStop();
  DoorLog("configuration error: " + ConfigProblemText(p));
  // Some of these stops end with exit code 0: the session's end says why.
  DoorLogEndReason("configuration error");
}
