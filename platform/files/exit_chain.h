// Program end: an exit procedure chain and Halt, as the PC program had them.
// A handler saves the procedure it replaces when it is installed and puts it
// back as the first thing it does, so the chain runs newest first.
#pragma once
#include <string>

namespace plat {

using ExitProc = void (*)();

// The procedure that runs next at program end; nullptr ends the chain.
extern ExitProc ExitProcedure;

// The exit code the program will end with (Halt sets it; handlers may read it).
extern int ExitCode;

// Thrown by Halt; caught only by RunProgram.
struct HaltRequest {
  int code;
};

// Ends the program with code: unwinds to RunProgram, which runs the chain.
[[noreturn]] void Halt(int code);

// Runs body, then the exit chain (also after Halt or a run-time error),
// and returns the exit code.
int RunProgram(int (*body)());

// Runs the chain now (RunProgram does it; tests and emergency ends use it).
void RunExitChain();

}  // namespace plat
