#include "kit/session_log.h"

#include <filesystem>

#include "kit/local_text.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "kit/time_left.h"
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "platform/log_file.h"
#include "platform/pc_keys.h"

namespace {

plat::AppendLog logFile;
std::string endReason;

std::string CallerName() {
  std::string name = Session.UserFirstName;
  if (!Session.UserLastName.empty()) name += " " + Session.UserLastName;
  return name;
}

// The line the door really talks on: COMDEVICE (which a DOOR32.SYS reader
// fills from its handle), else the door's own standard streams. A COM port
// the drop file names is no device of this machine; it is told beside.
std::string LineName() {
  if (Session.LocalMode) return "local";
  if (!Session.ComDevice.empty()) return Session.ComDevice;
  if (Session.ComPort == 0) return "stdio";
  return "stdio (the drop file says COM" + IntToText(Session.ComPort) + ")";
}

}  // namespace

std::string DoorLogPath(std::string_view name, int node) {
  std::string withNode;
  for (char c : name) {
    if (c == '#') withNode += IntToText(node);
    else withNode += c;
  }
  return plat::HostPath(withNode);
}

std::string DoorLogFileName(std::string_view name) {
  std::string host = plat::HostPath(name);
  if (host.empty()) return std::string(name);
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(host, ec);
  return ec ? host : absolute.lexically_normal().string();
}

void DoorLogOpen(std::string_view name) {
  endReason.clear();
  std::string host = DoorLogPath(name, Session.NodeNumber);
  std::string error = "no such place";
  if (!host.empty() && logFile.Open(host, error)) return;
  std::string line = "Cannot open the log file " + std::string(name) + " (" +
                     (host.empty() ? std::string(name) : host) + "): " + error;
  DoorLocalWriteLn(line);
  plat::ReportToStderrWhenHeadless(line);
}

void DoorLogClose() { logFile.Close(); }

bool DoorLogActive() { return logFile.IsOpen(); }

void DoorLog(std::string_view event) {
  if (!logFile.IsOpen()) return;
  logFile.WriteLine(plat::IsoTimestamp() + " node " + IntToText(Session.NodeNumber) + " " +
                    std::string(event));
}

void DoorLogSessionStart() {
  DoorLog("session start: caller " + CallerName() + ", line " + LineName() + ", rate " +
          (Session.LocalMode ? std::string("local") : IntToText(Session.CallerBaud)) + ", " +
          IntToText(DoorMinutesLeft()) + " minutes left");
}

void DoorLogSysopKey(int scan) {
  const char* name = nullptr;
  switch (scan) {
    case plat::kScanAltD: name = "Alt-D (drop to the shell)"; break;
    case plat::kScanAltC: name = "Alt-C (chat)"; break;
    case plat::kScanUp: name = "Up (2 minutes more)"; break;
    case plat::kScanDown: name = "Down (2 minutes less)"; break;
    case plat::kScanAltF: name = "Alt-F (filter)"; break;
    case plat::kScanAltI: name = "Alt-I (system information)"; break;
    case plat::kScanAltH: name = "Alt-H (help)"; break;
    default: return;
  }
  DoorLog(std::string("sysop key ") + name);
}

void DoorLogEndReason(std::string_view reason) {
  if (endReason.empty()) endReason = reason;
}

void DoorLogSessionEnd(int exitCode) {
  std::string reason = endReason;
  if (reason.empty()) reason = exitCode == 0 ? "quit" : "halted with exit code " + IntToText(exitCode);
  DoorLog("session end: " + reason);
  endReason.clear();
}
