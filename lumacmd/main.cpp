// lumacmd /C BATCHFILE ARGS runs a batch file (or one command); with no /C
// it opens the sysop's own shell.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumacmd/command_search.h"
#include "lumacmd/interpreter.h"

int main(int argc, char** argv) {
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
