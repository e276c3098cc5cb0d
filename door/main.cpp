#include <cstdio>
#include <string>

#include "door/config_check.h"
#include "door/door_main.h"
#include "door/index_command.h"
#include "kit/session_log.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/files/exit_chain.h"
#include "platform/line_signals.h"
#include "platform/files/run_error.h"
#include "platform/spy_console.h"
#include "platform/spy_viewer.h"

namespace {

int argCount;
char** args;

// The run-time error report goes on the local screen (which stays printed
// after the end) and to standard error when there is no terminal.
void ReportOnScreen(const std::string& line) {
  DoorLogEndReason("run-time error");
  DoorLog(line);
  plat::Screen& s = *plat::Dev().screen;
  s.Write("\r\n");
  s.Write(line);
  s.Write("\r\n");
  plat::Present(true);
  plat::ReportToStderrWhenHeadless(line);
}

int Body() { return DoorMain(argCount, args); }

const char kHelp[] =
    "Usage: lumadex NODE [OPTIONS] [CONFIG]  a caller's session on node NODE (0 to 9),\n"
    "                                        the caller from the drop file BBSTYPE names\n"
    "       lumadex /L [CONFIG]              a local session on this terminal\n"
    "       lumadex /S [CONFIG]              a local session as the sysop\n"
    "       lumadex /?                       the kit's command line options, on the door's screen\n"
    "       lumadex --spy NODE|SOCKET        the sysop's console of a headless door: NODE is\n"
    "                                        that node's door of the current folder\n"
    "       lumadex --check [NODE] [CONFIG]  the node's settings checked: every problem by\n"
    "                                        file and line on standard error, exit 0 when none\n"
    "       lumadex --free-node[=LAST] ...   as above, on the first node from 1 to LAST (255)\n"
    "                                        that no door of this folder runs as: a door\n"
    "                                        for each telnet connection (inetd, systemd)\n"
    "       lumadex --index [NODE] [CONFIG]  the search index of every area (FINDINDEX) built\n"
    "                                        ahead of the callers' searches\n"
    "       lumadex --help | --version\n"
    "The door runs in its node folder and reads Lanthorn.Ctl (the kit) and\n"
    "Lumadex.ctl (the door) there. See lumadex(1), lanthorn.ctl(5), lumadex.ctl(5).\n";

// --help and --version answer on standard output and start nothing.
bool Answered(const std::string& option, int& code) {
  const char* text = nullptr;
  if (option == "--help") text = kHelp;
  else if (option == "--version") text = "lumadex (Lumadex) " LUMA_VERSION "\n";
  else return false;
  std::fputs(text, stdout);
  code = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; argc >= 2 && Answered(argv[1], code)) return code;
  if (argc >= 2 && std::string(argv[1]) == "--spy") {
    if (argc != 3) {
      std::fprintf(stderr, "usage: lumadex --spy NODE | lumadex --spy SOCKET\n");
      return 1;
    }
    return plat::RunSpy(argv[2]);
  }
  if (argc >= 2 && std::string(argv[1]) == "--check") return DoorConfigCheck({argv + 2, argv + argc});
  if (argc >= 2 && std::string(argv[1]) == "--index") return DoorBuildIndex({argv + 2, argv + argc});
  argCount = argc;
  args = argv;
  plat::InstallLineSignals();
  plat::OpenLocalConsole();
  plat::SetReportSink(ReportOnScreen);
  int code = plat::RunProgram(Body);
  DoorLogSessionEnd(code);
  DoorLogClose();
  plat::Present(true);
  plat::EndLocalConsolePublishing();
  plat::CloseLocalConsole();
  return code;
}
