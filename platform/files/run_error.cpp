#include "platform/files/run_error.h"

#include <cerrno>
#include <cstdio>

#include "platform/files/exit_chain.h"

namespace plat {
namespace {

void ToStderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

ReportSink sink = ToStderr;

}  // namespace

const char* IoErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kTooManyFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kInvalidHandle: return "Invalid file handle";
    case kDiskReadError: return "Disk read error";
    case kDiskWriteError: return "Disk write error";
    case kFileNotOpen: return "File not open";
    default: return "I/O error";
  }
}

int IoErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case ELOOP:
    case EISDIR: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EFBIG: return kDiskWriteError;
    default: return kDiskReadError;
  }
}

void SetReportSink(ReportSink s) { sink = s ? s : ToStderr; }

void RunError(int code, std::string_view file) {
  std::string line = "Runtime error " + std::to_string(code) + ": " + IoErrorText(code);
  if (!file.empty()) line += " (" + std::string(file) + ")";
  sink(line);
  Halt(code);
}

}  // namespace plat
