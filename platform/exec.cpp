#include "platform/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <algorithm>

#include "platform/files/dos_files.h"

extern char** environ;

namespace plat {
namespace {

void (*aroundBefore)() = nullptr;
bool childStdioToNull = false;
void (*aroundAfter)() = nullptr;
OutputSink outputSink = nullptr;
ChildWatch childWatch = nullptr;
int64_t childWatchShortestUs = 0;
long long childFileSizeLimit = 0;

constexpr int64_t kWatchUs = 200000;
constexpr int64_t kKillGraceUs = 1000000;
// A watch that asks for short times may take at most this share of the
// door's time: after a look that took t, the next comes kWatchShare * t
// later at the soonest.
constexpr int64_t kWatchShare = 4;

int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// When the look after one that began at start and ended at end is due:
// as soon as the watch asked for, but never sooner than its own cost
// allows, and never later than every kWatchUs.
int64_t NextWatchUs(int64_t start, int64_t end) {
  int64_t after = std::min(kWatchUs, std::max(childWatchShortestUs, kWatchShare * (end - start)));
  return end + after;
}

int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

// Waits for a child that runs in its own process group with its streams
// captured (pipeFd, handed to the sink until the group closes it) or null
// (pipeFd -1), asking the watch between times. Ends the group when the
// watch says so.
ExecResult WaitWatched(pid_t pid, int pipeFd, OutputSink sink) {
  ExecResult result;
  bool pipeOpen = pipeFd >= 0;
  bool reaped = false;
  int64_t nextWatch = NowUs() + std::max(childWatchShortestUs, int64_t{1000});
  int64_t killAt = 0;  // when SIGKILL follows the SIGTERM
  while (!reaped || pipeOpen) {
    pollfd p{pipeFd, POLLIN, 0};
    // Whole milliseconds, rounded up: a look is never early.
    int64_t waitUs = std::max<int64_t>(0, std::min<int64_t>(nextWatch - NowUs(), kWatchUs));
    int wait = static_cast<int>((waitUs + 999) / 1000);
    int n = poll(&p, pipeOpen ? 1 : 0, reaped ? wait : std::min(wait, 50));
    if (n > 0 && pipeOpen) {
      char buf[4096];
      ssize_t got = read(pipeFd, buf, sizeof buf);
      if (got > 0 && sink) sink(buf, static_cast<size_t>(got));
      else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) pipeOpen = false;
    }
    if (!reaped) {
      int status = 0;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        reaped = true;
        result.exitCode = StatusCode(status);
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      } else if (r < 0 && errno != EINTR) {
        reaped = true;
      }
    }
    int64_t now = NowUs();
    if (!result.stopped && childWatch && now >= nextWatch) {
      bool goOn = childWatch();
      int64_t end = NowUs();
      nextWatch = NextWatchUs(now, end);
      if (!goOn) {
        result.stopped = true;
        kill(-pid, SIGTERM);
        killAt = end + kKillGraceUs;
      }
    }
    // Whatever of the group is left (a grandchild that holds the pipe)
    // goes at the end of the grace time.
    if (result.stopped && killAt && now >= killAt) {
      kill(-pid, SIGKILL);
      killAt = 0;
    }
  }
  return result;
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

}  // namespace

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string TailWord(const std::string& word) {
  if (word.empty() || word.find('"') != std::string::npos) return "";
  if (word.find_first_of(" \t") == std::string::npos) return word;
  return "\"" + word + "\"";
}

void ReleaseTerminal() {
  if (aroundBefore) aroundBefore();
}

void SetChildWatch(ChildWatch watch, int shortestMs) {
  childWatch = watch;
  childWatchShortestUs = std::clamp<int64_t>(shortestMs, 1, kWatchUs / 1000) * 1000;
}

void SetChildFileSizeLimit(long long bytes) { childFileSizeLimit = bytes; }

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

  std::vector<std::string> words = SplitCommandTail(commandTail);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The door ignores SIGPIPE and may block signals, and whoever started the
  // door may have left others ignored (SIGXFSZ would let an unpacker write on
  // past its file-size bound); a child inherits none of that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  bool capture = !childStdioToNull && outputSink && pipe2(pipeFds, O_CLOEXEC) == 0;
  // A child that never touches the terminal leaves the door's screen up
  // (the "Please wait" notice stays on the sysop's screen), runs in a
  // process group of its own, so that it and everything it starts can be
  // ended together, and is watched.
  bool detached = childStdioToNull || capture;
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (detached) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  if (childStdioToNull) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }

  if (!detached && aroundBefore) aroundBefore();
  // The file size bound is the child's: it holds only from the start, and
  // the door writes nothing between these two calls.
  rlimit savedFsize{};
  bool limited = detached && childFileSizeLimit > 0 && getrlimit(RLIMIT_FSIZE, &savedFsize) == 0;
  if (limited) {
    rlimit bound = savedFsize;
    if (bound.rlim_max == RLIM_INFINITY || static_cast<long long>(bound.rlim_max) > childFileSizeLimit)
      bound.rlim_cur = static_cast<rlim_t>(childFileSizeLimit);
    limited = setrlimit(RLIMIT_FSIZE, &bound) == 0;
  }
  pid_t pid = 0;
  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  if (limited) setrlimit(RLIMIT_FSIZE, &savedFsize);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (capture) close(pipeFds[1]);
  ExecResult result;
  if (err != 0) {
    result.dosError = DosErrorFromSpawn(err);
  } else if (detached) {
    result = WaitWatched(pid, capture ? pipeFds[0] : -1, outputSink);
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
    result.exitCode = StatusCode(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  if (capture) close(pipeFds[0]);
  if (!detached && aroundAfter) aroundAfter();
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
