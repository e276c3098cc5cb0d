// The run-time error report: an I/O error the program does not handle ends
// it with a report naming the error and the file, after the exit chain.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// DOS error numbers used as exit codes.
enum IoError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

// Text of a DOS error number ("Disk read error").
const char* IoErrorText(int code);

// Maps an errno value onto the DOS error number.
int IoErrorFromErrno(int err);

// Reports "Runtime error N: TEXT (FILE)" and ends the program with N,
// after the exit chain has run.
[[noreturn]] void RunError(int code, std::string_view file);

// Where the report goes: the kit points it at the local screen; the
// default writes to standard error.
using ReportSink = void (*)(const std::string& line);
void SetReportSink(ReportSink sink);

}  // namespace plat
