#include "platform/files/exit_chain.h"

#include <cstdio>
#include <exception>

namespace plat {

ExitProc ExitProcedure = nullptr;
int ExitCode = 0;

namespace {
bool chainRunning = false;
}

void Halt(int code) {
  ExitCode = code;
  throw HaltRequest{code};
}

void RunExitChain() {
  chainRunning = true;
  while (ExitProcedure != nullptr) {
    ExitProc p = ExitProcedure;
    ExitProcedure = nullptr;
    try {
      p();
    } catch (const HaltRequest& h) {
      // A handler that halts changes the code and the chain goes on.
      ExitCode = h.code;
    }
  }
  chainRunning = false;
}

int RunProgram(int (*body)()) {
  try {
    ExitCode = body();
  } catch (const HaltRequest& h) {
    ExitCode = h.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumadex: %s\n", e.what());
    ExitCode = 255;
  }
  RunExitChain();
  return ExitCode;
}

}  // namespace plat
