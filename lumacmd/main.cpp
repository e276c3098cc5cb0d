// lumacmd /C BATCHFILE ARGS runs a batch file (or one command); with no /C
// it opens the sysop's own shell; --help and --version answer and end.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumacmd/command_search.h"
#include "lumacmd/interpreter.h"

namespace {

const char kHelp[] =
    "Usage: lumacmd /C BATCHFILE [ARGUMENTS]  run a batch file (ARGUMENTS are %1 to %9)\n"
    "       lumacmd /C COMMAND [ARGUMENTS]    run one command\n"
    "       lumacmd                           start the sysop's shell ($SHELL, else /bin/sh)\n"
    "       lumacmd --help | --version\n"
    "The command interpreter of the Lumadex door: it runs the unpack batch\n"
    "file ($$LUMA$$.BAT) and stands for the sysop's shell (Alt-D). See lumacmd(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked for help, it helps: never the shell.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("lumacmd (Lumadex) " LUMA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc > 1 && (std::strcmp(argv[1], "/C") == 0 || std::strcmp(argv[1], "/c") == 0)) {
    std::vector<std::string> words(argv + 2, argv + argc);
    lumacmd::Interpreter interpreter(lumacmd::SearchFolders());
    interpreter.RunWords(words);
    return interpreter.ErrorLevel();
  }
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == 0) shell = "/bin/sh";
  char* shellArgv[] = {const_cast<char*>(shell), nullptr};
  execv(shell, shellArgv);
  std::fprintf(stderr, "lumacmd: cannot start %s: %s\n", shell, std::strerror(errno));
  return 2;
}
