#include "platform/exec.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "platform/dos_files.h"

extern char** environ;

namespace plat {
namespace {

void (*aroundBefore)() = nullptr;
bool childStdioToNull = false;
void (*aroundAfter)() = nullptr;
OutputSink outputSink = nullptr;

// Hands everything the child writes on the pipe to the sink, until the
// child (and whatever it started) closes it.
void DrainInto(int fd, OutputSink sink) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) sink(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
}

int DosErrorFromSpawn(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return 2;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return 8;
    default: return 11;
  }
}

std::vector<std::string> SplitTail(const std::string& tail) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) words.push_back(tail.substr(start, i - start));
  }
  return words;
}

}  // namespace

void SetChildStdioToNull(bool on) { childStdioToNull = on; }

void SetChildOutputSink(OutputSink sink) { outputSink = sink; }

void SetExecAround(void (*before)(), void (*after)()) {
  aroundBefore = before;
  aroundAfter = after;
}

ExecResult ExecProgram(const std::string& program, const std::string& commandTail) {
  std::string path = HostPath(program);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return {DosErrorFromSpawn(ENOENT), 0};
  if (S_ISDIR(st.st_mode)) return {5, 0};

  std::vector<std::string> words = SplitTail(commandTail);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The door ignores SIGPIPE and may block signals; a child must not inherit that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  bool capture = !childStdioToNull && outputSink && pipe2(pipeFds, O_CLOEXEC) == 0;
  if (childStdioToNull || capture) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (childStdioToNull) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }

  // The terminal is handed over even when the output is captured: should
  // the door never come back (an emergency stop), it is left sane.
  if (aroundBefore) aroundBefore();
  pid_t pid = 0;
  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (capture) {
    close(pipeFds[1]);
    if (err == 0) DrainInto(pipeFds[0], outputSink);
    close(pipeFds[0]);
  }
  ExecResult result;
  if (err != 0) {
    result.dosError = DosErrorFromSpawn(err);
  } else {
    // Ctrl-C and Ctrl-\ in a child that shares the terminal are the
    // child's business: the door waits on, as system() does.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  }
  if (aroundAfter) aroundAfter();
  return result;
}

std::string ComspecPath() {
  if (const char* env = std::getenv("COMSPEC"); env && *env) return env;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  path = path.substr(0, slash + 1) + "lumacmd";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

}  // namespace plat
