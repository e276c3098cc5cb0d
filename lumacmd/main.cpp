// lumacmd /C BATCHFILE ARGS runs a batch file (or one command); with no /C
// it opens the sysop's own shell; --help and --version answer and end.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// The batch ended on a program that a signal killed (an unpacker that
// crashed): lumacmd ends by the same signal, so that whoever started it
// learns how the program ended and not only an exit code above 128. The
// program has left its core dump already; lumacmd leaves none of its own.
void EndBySignal(int sig) {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  std::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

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
    if (interpreter.LastSignal() != 0) EndBySignal(interpreter.LastSignal());
    return interpreter.ErrorLevel();
  }
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == 0) shell = "/bin/sh";
  char* shellArgv[] = {const_cast<char*>(shell), nullptr};
  execv(shell, shellArgv);
  std::fprintf(stderr, "lumacmd: cannot start %s: %s\n", shell, std::strerror(errno));
  return 2;
}
