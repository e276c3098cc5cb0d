#include "platform/files/exit_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/run_error.h"

namespace plat {
namespace {

std::string trace;
ExitProc savedA = nullptr, savedB = nullptr;

void HandlerA() {
  ExitProcedure = savedA;
  trace += "A";
}
void HandlerB() {
  ExitProcedure = savedB;
  trace += "B" + std::to_string(ExitCode);
}

int BodyHalts() {
  savedA = ExitProcedure;
  ExitProcedure = HandlerA;
  savedB = ExitProcedure;
  ExitProcedure = HandlerB;
  Halt(7);
}

int BodyRunError() {
  savedA = ExitProcedure;
  ExitProcedure = HandlerA;
  RunError(kDiskReadError, "DOOR.SYS");
}

std::string report;
void Capture(const std::string& line) { report = line; }

TEST(ExitChain, HandlersRunNewestFirstAndHandBack) {
  trace.clear();
  ExitProcedure = nullptr;
  EXPECT_EQ(RunProgram([] { return BodyHalts(); }), 7);
  EXPECT_EQ(trace, "B7A");
  EXPECT_EQ(ExitProcedure, nullptr);
}

TEST(ExitChain, RunErrorReportsThenRunsTheChain) {
  trace.clear();
  ExitProcedure = nullptr;
  SetReportSink(Capture);
  EXPECT_EQ(RunProgram([] { return BodyRunError(); }), 100);
  SetReportSink(nullptr);
  EXPECT_EQ(trace, "A");
  EXPECT_EQ(report, "Runtime error 100: Disk read error (DOOR.SYS)");
}

}  // namespace
}  // namespace plat
