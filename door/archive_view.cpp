#include "door/archive_view.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "door/area_list.h"
#include "door/browse_area.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/file_browser.h"
#include "door/node_files.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/status_line.h"
#include "kit/sysop_shell.h"
#include "kit/text_util.h"
#include "kit/video.h"
#include "launcher/swap.h"
#include "platform/devices.h"
#include "platform/files/dos_files.h"
#include "platform/exec.h"
#include "platform/files/exit_chain.h"
#include "platform/files/guarded_files.h"
#include "platform/line_signals.h"
#include "platform/files/run_error.h"
#include "platform/work_folder.h"

namespace {

constexpr const char* kCannotExtract = "I cannot perform the extract ... sorry.  (";
constexpr const char* kCannotUnpack = "This archive cannot be unpacked .. sorry.";

plat::ExitProc savedExitProc = nullptr;

// Why the watch ended an unpack.
enum class UnpackStop { kNone, kCarrier, kSize, kFiles, kUnreadable, kTime };

// What the watch needs while the unpacker runs. It lives outside the
// arena: with swapping on, the arena is out of memory during the run.
struct UnpackWatch {
  std::string workHost;  // the node's work folder on the host
  int64_t maxBytes = 0;
  std::chrono::steady_clock::time_point start;
  int64_t maxFiles = 0;
  std::chrono::steady_clock::time_point deadline;
  int64_t secondsShown = 0;
  UnpackStop stop = UnpackStop::kNone;
};
UnpackWatch watch;

// How often the work folder is looked at while the unpacker writes: a
// compressed run of zeros unpacks at hundreds of megabytes a second, and
// what it writes between two looks lies past ARCHIVEMAXSIZE. The platform
// looks less often when a look is dear (a crowded folder).
constexpr int kUnpackLookMs = 2;

// The unpack notice's two rows, and where its seconds stand: after
// "Please wait a moment ...." on the second.
constexpr const char* kUnpackNotice = "I am unpacking the archive";
constexpr const char* kUnpackWait = "Please wait a moment ....";
constexpr int kNoticeRow = 23;
constexpr int kSecondsColumn = 27;

// The notice on its own rows of the local screen, with the whole seconds
// so far beside the wait line once there are any. The local screen also
// takes what the unpacker prints, which scrolls it: the notice is drawn
// again at once after each piece, and the unpacker's text goes on where it
// was.
void DrawLocalUnpackNotice() {
  plat::Screen& local = *plat::Dev().screen;
  int x = local.WhereX(), y = local.WhereY();
  local.GotoXY(1, kNoticeRow);
  local.ClrEol();
  local.Write(kUnpackNotice);
  local.GotoXY(1, kNoticeRow + 1);
  local.ClrEol();
  std::string wait = kUnpackWait;
  if (watch.secondsShown > 0) wait += " (" + IntToText(static_cast<long>(watch.secondsShown)) + " s)";
  local.Write(wait);
  local.GotoXY(x, y);
}

// A long unpack shows that it is still working: the whole seconds so far
// beside the notice, on both screens, once a second. The caller's screen
// holds the notice as it was drawn.
void ShowUnpackSeconds() {
  int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - watch.start).count();
  if (seconds <= watch.secondsShown) return;
  watch.secondsShown = seconds;
  if (!Session.LocalMode) {
    std::string count = "(" + IntToText(static_cast<long>(seconds)) + " s)";
    DoorWriteRemote("\x1b[" + IntToText(kNoticeRow + 1) + ";" + IntToText(kSecondsColumn) + "f" + count);
    FossilFlush();
  }
  DrawLocalUnpackNotice();
  plat::Present(true);
}

// The node's work folder as held, and the exit procedure that empties it.
std::string heldWorkHost;
plat::ExitProc savedWorkExitProc = nullptr;

// Which bound the work folder has passed: its bytes, its files and folders
// counted at every depth, or a folder the unpacker made that cannot be
// looked into (what it holds could be anything).
UnpackStop FolderBoundPassed() {
  plat::FolderUsage usage = plat::MeasureFolder(watch.workHost, watch.maxBytes, watch.maxFiles + 1);
  if (usage.bytes >= watch.maxBytes) return UnpackStop::kSize;
  if (usage.entries > watch.maxFiles) return UnpackStop::kFiles;
  if (!usage.whole) return UnpackStop::kUnreadable;
  return UnpackStop::kNone;
}

bool UnpackMayGoOn() {
  if (plat::HangupRequested() || DoorCarrierGone()) watch.stop = UnpackStop::kCarrier;
  else if (std::chrono::steady_clock::now() >= watch.deadline) watch.stop = UnpackStop::kTime;
  else watch.stop = FolderBoundPassed();
  if (watch.stop != UnpackStop::kNone) return false;
  ShowUnpackSeconds();
  return true;
}

const char* UnpackStopReason(UnpackStop stop) {
  switch (stop) {
    case UnpackStop::kCarrier: return "unpacker ended, carrier lost";
    case UnpackStop::kSize: return "unpacker ended, ARCHIVEMAXSIZE reached";
    case UnpackStop::kFiles: return "unpacker ended, ARCHIVEMAXFILES reached";
    case UnpackStop::kUnreadable: return "unpacker ended, a folder it made cannot be read";
    case UnpackStop::kTime: return "unpacker ended, ARCHIVEMAXTIME reached";
    case UnpackStop::kNone: break;
  }
  return "";
}

// The door's end leaves no caller's files behind in the work folder.
void EmptyWorkFolderOnExit() {
  plat::ExitProcedure = savedWorkExitProc;
  if (heldWorkHost.empty()) return;
  plat::EmptyFolder(heldWorkHost);
  std::remove(heldWorkHost.c_str());  // the node's own folder goes too once it is empty
  plat::ReleaseWorkFolder();
  heldWorkHost.clear();
}

// ARCHIVEDIR as the sysop wrote it, with the node's own folder below it:
// doors of several nodes that share one ARCHIVEDIR never meet there.
std::string NodeWorkFolder() {
  std::string dir = Config.ArchiveDir;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir + "NODE" + IntToText(Session.NodeNumber);
}

// Makes and holds the node's work folder (once a session) and empties it;
// "" when it is ready, else the reason.
std::string PrepareWorkFolder(const std::string& host) {
  if (host != heldWorkHost) {
    std::string why = plat::HoldWorkFolder(host);
    if (!why.empty()) return why;
    if (heldWorkHost.empty()) {
      savedWorkExitProc = plat::ExitProcedure;
      plat::ExitProcedure = EmptyWorkFolderOnExit;
    }
    heldWorkHost = host;
  }
  // Whatever the last archive left goes: links, folders and hidden files
  // too, which ERASE leaves.
  if (!plat::EmptyFolder(host)) return host + ": cannot be emptied";
  return "";
}

// Writes the four lines of the unpack batch file; false when it cannot be
// created. A write error after that is the run-time error report.
bool WriteBatchFile(const std::string& unpackCommand) {
  std::string host = plat::HostPath(NodeBatchName(Session.NodeNumber));
  // The door folder may be shared: a link or another's file planted at the
  // name is refused, never written through.
  std::FILE* out = plat::RewriteOwnFile(host);
  if (out == nullptr) {
    DoorLog(DoorLogFileName(host) + ": the batch file cannot be written: " + std::strerror(errno));
    return false;
  }
  std::string text = "ECHO Y | ERASE %2\\*.*\r\n" + unpackCommand + "\r\n" + "IF ERRORLEVEL 1 EXIT\r\n" + "LumaList %2\r\n";
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) plat::RunError(plat::kDiskWriteError, host);
  return true;
}

// Drawn at once: the plain run that follows may hand the terminal to a
// child, or fail at once and have its message written over these rows,
// before the screen would have been drawn again.
void SwapDisabledNotice() {
  DoorLocalWriteLn("Could not swap .. disabled");
  plat::Present(true);
}

// What the unpack batch file prints goes to the local screen, as it did on
// the PC; the caller sees none of it.
void UnpackOutputToLocalScreen(const char* data, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    if (data[i] == '\n') text += '\r';
    text += data[i];
  }
  // Written to the model first and shown with the notice back on its rows:
  // the sysop never sees the notice scrolled away by the unpacker's text.
  plat::Dev().screen->Write(text);
  DrawLocalUnpackNotice();
  plat::Present();
}

// How the run of the unpack batch file went: the DOS result of starting
// the command interpreter (0 when it ran), and when it ran, how it ended.
// The interpreter ends as the unpacker did (its exit code, or the signal
// that killed it), or with the listing generator's 0.
struct UnpackRun {
  int dosError = 0;
  int exitCode = 0;
  int signal = 0;
};

// Runs the command interpreter on the batch file: through the launcher
// while swapping is on, else (or when the launcher gives up) directly.
UnpackRun RunUnpack(const std::string& comspec, const std::string& commandLine) {
  if (!Session.SwapFileName.empty()) {
    uint16_t r = SwapExec(comspec, commandLine);
    if (r == 8) {
      DoorWriteLn("Not enough memory to unarchive file");
      return {8, 0, 0};
    }
    if (r == 0) return {0, SwapLastExitCode(), SwapLastSignal()};
    SwapDisabledNotice();
    SwapShutdown();
    Session.SwapFileName.clear();
  }
  plat::ExecResult run = plat::ExecProgram(comspec, commandLine);
  return {run.dosError, run.exitCode, run.signal};
}

// Why an unpack that ran did not give a listing to browse, for the log;
// "" when it did.
std::string UnpackFailure(const UnpackRun& run, const std::string& listingHost) {
  if (run.signal != 0) {
    const char* name = sigabbrev_np(run.signal);
    return "killed by signal " + IntToText(run.signal) + (name ? std::string(" (SIG") + name + ")" : "");
  }
  if (run.exitCode != 0) return "exit code " + IntToText(run.exitCode);
  std::FILE* listing = listingHost.empty() ? nullptr : plat::OpenRegularForReading(listingHost, plat::Confine::kFolder);
  if (!listing) return "no listing it may read (" + DoorLogFileName(listingHost) + ")";
  std::fclose(listing);
  return "";
}

void RemoveBatchFile() { std::remove(plat::HostPath(NodeBatchName(Session.NodeNumber)).c_str()); }

// The log names the archive as it lies on disk, as the sysop can copy it.
void LogArchive(const BrowseContext& context, const FileEntry& entry, std::string_view result) {
  std::string name = std::string(context.Area->Directory) + "\\" + std::string(entry.Name);
  DoorLog("archive " + DoorLogFileName(name) + ": " + std::string(result));
}

}  // namespace

bool ViewArchive(BrowseContext& context, FileEntry& entry) {
  if (InsideArchive) {
    BottomMessage("Nested archives are not supported .. sorry.");
    LogArchive(context, entry, "refused, nested");
    return false;
  }
  BottomNotice(kUnpackNotice);
  std::string comspec = plat::ComspecPath();
  if (comspec.empty()) {
    BottomMessage(std::string(kCannotExtract) + "1)");
    LogArchive(context, entry, "cannot be unpacked, no command interpreter");
    return false;
  }
  std::string workDir = NodeWorkFolder();
  std::string workHost = plat::HostPath(workDir);
  // Each path is one word of the command line, blanks and all, split by
  // the same rules that join it; a name no word can carry is not run.
  std::string archiveWord = plat::TailWord(std::string(context.Area->Directory) + "\\" + std::string(entry.Name));
  std::string workWord = plat::TailWord(workDir);
  if (workHost.empty() || archiveWord.empty() || workWord.empty()) {
    BottomMessage(std::string(kCannotExtract) + "4)");
    LogArchive(context, entry, "cannot be unpacked, a name no command line can carry");
    return false;
  }
  if (std::string why = PrepareWorkFolder(workHost); !why.empty()) {
    // Another door of this node number on the same ARCHIVEDIR (two node
    // folders that name one node) is told apart from a folder that fails.
    bool inUse = why.ends_with(plat::kWorkFolderInUse);
    BottomMessage(inUse ? std::string("The work folder is in use by another door .. sorry.")
                        : std::string(kCannotExtract) + "4)");
    LogArchive(context, entry, "cannot be unpacked, " + why);
    return false;
  }
  if (!WriteBatchFile(std::string(entry.Unpacker->Command))) {
    BottomMessage(std::string(kCannotExtract) + "2)");
    LogArchive(context, entry, "cannot be unpacked, no batch file");
    return false;
  }
  // The temporary area lives outside the arena: FreeAreaList gives the
  // arena back to where the area's own list began.
  AreaRecord temporary;
  temporary.Directory = Bounded(workDir, kAreaDirectoryBound);
  temporary.ListFile = Bounded(workDir + "\\Files.BBS", kAreaListFileBound);
  temporary.Description = Bounded("Contents of " + std::string(entry.Name), kAreaDescriptionBound);
  std::string commandLine =
      Bounded("/C " + NodeBatchName(Session.NodeNumber) + " " + archiveWord + " " + workWord, 255);

  // A FOSSIL went on sending its buffer while the child ran; this line sends
  // only when asked, so the notice goes to the caller before the unpacker.
  FossilFlush();
  // The local screen stays up beside the child: the notice is drawn now,
  // not when the door next waits for a key.
  plat::Present(true);
  watch.workHost = workHost;
  watch.maxBytes = Config.ArchiveMaxBytes;
  watch.maxFiles = Config.ArchiveMaxFiles;
  watch.start = std::chrono::steady_clock::now();
  watch.secondsShown = 0;
  watch.deadline = watch.start + std::chrono::seconds(Config.ArchiveMaxSeconds);
  watch.stop = UnpackStop::kNone;
  plat::SetChildOutputSink(UnpackOutputToLocalScreen);
  plat::SetChildWatch(UnpackMayGoOn, kUnpackLookMs);
  plat::SetChildFileSizeLimit(Config.ArchiveMaxBytes);
  UnpackRun run = RunUnpack(comspec, commandLine);
  plat::SetChildFileSizeLimit(0);
  plat::SetChildWatch(nullptr);
  plat::SetChildOutputSink(nullptr);
  CursorNormal();
  RemoveBatchFile();
  // An unpacker that ended before the watch looked (a file that met the
  // size bound ends it) is measured once more.
  if (watch.stop == UnpackStop::kNone) watch.stop = FolderBoundPassed();
  if (watch.stop != UnpackStop::kNone) {
    plat::EmptyFolder(workHost);
    LogArchive(context, entry, UnpackStopReason(watch.stop));
    if (watch.stop == UnpackStop::kCarrier) Hooks.OnCarrierLost();
    bool tooBig = watch.stop == UnpackStop::kSize || watch.stop == UnpackStop::kFiles ||
                  watch.stop == UnpackStop::kUnreadable;
    BottomMessage(tooBig ? "The archive is too big to unpack .. sorry."
                         : "Unpacking the archive takes too long .. sorry.");
    return false;
  }
  if (run.dosError != 0) {
    BottomMessage(std::string(kCannotExtract) + "3/" + IntToText(run.dosError) + ")");
    LogArchive(context, entry, "cannot be unpacked, error " + IntToText(run.dosError));
    return false;
  }
  // The unpacker's own end decides, not that the interpreter ran: what a
  // failed unpacker left (part of this archive, a listing it carried) is
  // never shown as its contents.
  if (std::string why = UnpackFailure(run, plat::HostPath(workDir + "\\Files.BBS")); !why.empty()) {
    plat::EmptyFolder(workHost);
    LogArchive(context, entry, "failed, " + why);
    BottomMessage(kCannotUnpack);
    return false;
  }
  LogArchive(context, entry, "unpacked");
  DoorClearScreen();
  if (!Session.LocalMode) DoorRedrawStatusLine();
  FreeAreaList();
  InsideArchive = true;
  BrowseArea(&temporary);
  InsideArchive = false;
  if (!ReadAreaList(context)) context.Leave = true;
  return true;
}

void SwappedSysopShell() {
  std::string comspec = plat::ComspecPath();
  if (Session.SwapFileName.empty()) {
    plat::ExecProgram(comspec, "");
    return;
  }
  uint16_t r = SwapExec(comspec, "");
  if (r == 8) {
    DoorLocalWriteLn("Not enough memory to run COMMAND.COM");
    return;
  }
  if (r == 0) return;
  SwapDisabledNotice();
  SwapShutdown();
  Session.SwapFileName.clear();
  plat::ExecProgram(comspec, "");
}

void ReleaseSwapOnExit() {
  plat::ExitProcedure = savedExitProc;
  if (!Session.SwapFileName.empty()) SwapShutdown();
  Session.SwapFileName.clear();
}

void InstallReleaseSwapOnExit() {
  savedExitProc = plat::ExitProcedure;
  plat::ExitProcedure = ReleaseSwapOnExit;
}
