#include "lumacmd/interpreter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lumacmd/batch_line.h"
#include "lumacmd/command_search.h"
#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"

extern char** environ;

namespace lumacmd {
namespace {

constexpr int kMaxBatchDepth = 16;

void Write(int fd, std::string_view text) {
  if (fd < 0) fd = STDOUT_FILENO;
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// One line of an answer (the confirmation of ERASE), without its end.
std::string ReadAnswer(int fd) {
  if (fd < 0) fd = STDIN_FILENO;
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

bool IsNumber(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Opens the file of a redirection; NUL is the null device, CON the console
// (-1: keep what was inherited). -2 when it cannot be opened.
int OpenRedirect(const std::string& target, bool output, bool append) {
  std::string upper = plat::DosUpper(target);
  if (upper == "NUL" || upper == "NUL:") return open("/dev/null", (output ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (upper == "CON" || upper == "CON:") return -1;
  std::string path = plat::HostPath(target);
  if (path.empty()) return -2;
  int flags = output ? (O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC)) : O_RDONLY;
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  return fd < 0 ? -2 : fd;
}

// A file the output of one pipeline stage is kept in for the next, as DOS
// did it: the stages run one after the other.
int PipeFile() {
  FILE* f = std::tmpfile();
  if (!f) return -2;
  int fd = dup(fileno(f));
  std::fclose(f);
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd < 0 ? -2 : fd;
}

// A switch (/P) is a slash and one letter; anything longer that begins with
// a slash is a Linux path (/srv/bbs/work\*.*), never a switch.
bool IsSwitch(std::string_view word) {
  return word.size() == 2 && word[0] == '/' && ((word[1] >= 'A' && word[1] <= 'Z') || (word[1] >= 'a' && word[1] <= 'z'));
}

void CloseOwned(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

Interpreter::Interpreter(std::vector<std::string> folders) : folders_(std::move(folders)) {}

int Interpreter::RunBatch(const std::string& hostPath, const std::vector<std::string>& params) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    Write(-1, "Batch file missing\n");
    return errorLevel_;
  }
  if (depth_ >= kMaxBatchDepth) {
    Write(-1, "Batch files nested too deeply\n");
    exited_ = true;
    return errorLevel_;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  if (size_t eof = all.find('\x1a'); eof != std::string::npos) all.resize(eof);
  ++depth_;
  std::istringstream lines(all);
  std::string line;
  while (!exited_ && std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    RunLine(line, params);
  }
  --depth_;
  return errorLevel_;
}

void Interpreter::RunLine(std::string_view line, const std::vector<std::string>& params) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '@')) line.remove_prefix(1);
  if (line.empty() || line.front() == ':') return;
  // A remark is not split: nothing after REM may run.
  std::string head = plat::DosUpper(line.substr(0, 4));
  if (head == "REM" || head == "REM " || head == "REM\t") return;

  std::vector<Command> commands = ParseBatchLine(line, params);
  if (commands.empty()) return;
  if (!TakeCondition(commands[0].words)) return;
  if (commands[0].words.empty()) return;
  if (commands.size() == 1 && commands[0].input.empty() && commands[0].output.empty()) {
    RunCommand(std::move(commands[0].words), -1, -1);
    return;
  }
  RunPipeline(commands);
}

void Interpreter::RunWords(const std::vector<std::string>& words) {
  std::vector<std::string> rest = words;
  if (!TakeCondition(rest) || rest.empty()) return;
  RunCommand(std::move(rest), -1, -1);
}

void Interpreter::RunPipeline(std::vector<Command>& commands) {
  int carried = -1;  // the previous stage's output, read by the next
  for (size_t i = 0; i < commands.size() && !exited_; ++i) {
    Command& c = commands[i];
    int in = carried;
    carried = -1;
    if (!c.input.empty()) {
      CloseOwned(in);
      in = OpenRedirect(c.input, false, false);
      if (in == -2) {
        Write(-1, "File not found - " + c.input + "\n");
        continue;
      }
    }
    bool last = i + 1 == commands.size();
    int out = -1;
    if (!c.output.empty()) {
      out = OpenRedirect(c.output, true, c.append);
    } else if (!last) {
      out = PipeFile();
    }
    if (out == -2) {
      Write(-1, "Access denied - " + (c.output.empty() ? std::string("pipe") : c.output) + "\n");
      CloseOwned(in);
      continue;
    }
    RunCommand(std::move(c.words), in, out);
    CloseOwned(in);
    if (!last && c.output.empty() && out >= 0) {
      lseek(out, 0, SEEK_SET);
      carried = out;
    } else {
      CloseOwned(out);
    }
  }
  CloseOwned(carried);
}

bool Interpreter::TakeCondition(std::vector<std::string>& words) {
  while (!words.empty() && plat::DosUpper(words[0]) == "IF") {
    size_t i = 1;
    bool negate = i < words.size() && plat::DosUpper(words[i]) == "NOT";
    if (negate) ++i;
    if (i >= words.size()) {
      Write(-1, "Syntax error\n");
      return false;
    }
    std::string kind = plat::DosUpper(words[i]);
    bool holds = false;
    if (kind == "ERRORLEVEL" && i + 1 < words.size() && IsNumber(words[i + 1])) {
      holds = errorLevel_ >= std::atoi(words[i + 1].c_str());
      i += 2;
    } else if (kind == "EXIST" && i + 1 < words.size()) {
      holds = plat::DosFileExists(words[i + 1]);
      i += 2;
    } else if (size_t eq = words[i].find("=="); eq != std::string::npos) {
      holds = words[i].substr(0, eq) == words[i].substr(eq + 2);
      i += 1;
    } else {
      Write(-1, "Syntax error\n");
      return false;
    }
    if (holds == negate) return false;
    words.erase(words.begin(), words.begin() + static_cast<long>(i));
  }
  return true;
}

void Interpreter::RunCommand(std::vector<std::string> words, int in, int out) {
  std::string name = plat::DosUpper(words[0]);
  if (name == "EXIT") {
    exited_ = true;
  } else if (name == "ECHO" || name == "ECHO.") {
    Echo(words, out);
  } else if (name == "ERASE" || name == "DEL") {
    Erase(words, in, out);
  } else if (name == "REM") {
  } else if (name == "IF") {
    if (TakeCondition(words) && !words.empty()) RunCommand(std::move(words), in, out);
  } else if (std::string batch = FindBatchFile(words[0]); !batch.empty()) {
    // Starting a batch file from a batch file hands control over for good.
    RunBatch(batch, words);
    exited_ = true;
  } else {
    RunExternal(words, in, out);
  }
}

void Interpreter::Echo(const std::vector<std::string>& words, int out) {
  if (words.size() == 2) {
    std::string arg = plat::DosUpper(words[1]);
    if (arg == "OFF" || arg == "ON") return;
  }
  if (words.size() == 1 && plat::DosUpper(words[0]) == "ECHO") {
    Write(out, "ECHO is off\n");
    return;
  }
  std::string text;
  for (size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
  Write(out, text + "\n");
}

void Interpreter::Erase(const std::vector<std::string>& words, int in, int out) {
  std::string pattern;
  for (size_t i = 1; i < words.size() && pattern.empty(); ++i)
    if (!IsSwitch(words[i])) pattern = words[i];
  if (pattern.empty()) {
    Write(out, "Required parameter missing\n");
    return;
  }
  if (pattern.back() == '\\' || pattern.back() == '/' || (pattern.size() == 2 && pattern[1] == ':')) {
    pattern += "*.*";
  } else if (!plat::HasWildcards(pattern)) {
    auto named = plat::FindFiles(pattern, plat::kAttrDirectory);
    if (named.size() == 1 && (named[0].attr & plat::kAttrDirectory)) pattern += "\\*.*";  // ERASE dir
  }
  size_t cut = pattern.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (plat::DosWildcardMatch(last, "") && plat::DosWildcardMatch(last, "ZZZZZZZZ.ZZZ")) {
    Write(out, "All files in directory will be deleted!\nAre you sure (Y/N)?");
    std::string answer = ReadAnswer(in);
    Write(out, "\n");
    size_t first = answer.find_first_not_of(" \t");
    if (first == std::string::npos || (answer[first] != 'Y' && answer[first] != 'y')) return;
  }
  auto files = plat::FindFiles(pattern, 0);
  if (files.empty()) {
    Write(out, "File not found\n");
    return;
  }
  for (const auto& f : files) {
    if ((f.attr & plat::kAttrReadOnly) || unlink(f.hostPath.c_str()) != 0)
      Write(out, "Access denied - " + f.name + "\n");
  }
}

void Interpreter::RunExternal(const std::vector<std::string>& words, int in, int out) {
  std::string path = FindExternal(words[0], folders_);
  if (path.empty()) {
    Write(-1, "Bad command or file name\n");
    errorLevel_ = 1;
    lastSignal_ = 0;  // so "IF ERRORLEVEL 1" sees that the program never ran
    return;
  }
  std::vector<std::string> args{path};
  for (size_t i = 1; i < words.size(); ++i) {
    std::string host = IsDosForm(words[i]) ? plat::HostPath(words[i]) : std::string();
    args.push_back(host.empty() ? words[i] : host);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    Write(-1, "Cannot run " + words[0] + ": " + std::strerror(err) + "\n");
    errorLevel_ = 1;
    lastSignal_ = 0;
    return;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  lastSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (WIFEXITED(status)) errorLevel_ = WEXITSTATUS(status);
  else errorLevel_ = 128 + lastSignal_;
}

}  // namespace lumacmd
