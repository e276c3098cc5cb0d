// Running a child program with the terminal and the line handed over.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// DOS-style result of a program start: 0 ran (exitCode holds its code),
// 2 file not found, 5 access denied, 8 not enough memory.
struct ExecResult {
  int dosError = 0;
  int exitCode = 0;
  int signal = 0;        // the signal that ended the child, 0 when it exited
  bool stopped = false;  // the watch ended the child (see SetChildWatch)
};

// Runs program with the DOS command tail (split into argv by
// SplitCommandTail) and waits for it. A child that shares the terminal gets
// it: the local display is suspended around it (the around-hooks). A child
// whose standard streams are all captured or null leaves the local display
// as it is, runs in a process group of its own and is watched.
// program is a DOS or host name (through HostPath); no shell is involved.
// The child starts with default signal handling and an empty signal mask.
// exitCode is the child's exit status, or 128 + the signal that ended it.
// A program that is missing gives 2 without the around-hooks running; one
// that cannot be started gives 5 (not permitted, a directory), 8 (no memory
// or processes) or 11 (not a program the system can run).
ExecResult ExecProgram(const std::string& program, const std::string& commandTail);

// Procedures ExecProgram calls just before the child starts and just after
// it has ended (the kit suspends and takes back the display and the line).
// Either may be nullptr.
void SetExecAround(void (*before)(), void (*after)());

// While on, children get /dev/null as standard input, output and error:
// the caller's line is on the door's own, and only the caller's bytes may
// go there.
void SetChildStdioToNull(bool on);

// While set (and children's stdio is not going to /dev/null), a child's
// standard output and error come back through sink, a piece at a time,
// instead of reaching the terminal; its standard input is /dev/null.
// nullptr ends it.
using OutputSink = void (*)(const char* data, size_t n);
void SetChildOutputSink(OutputSink sink);

// While set, the watch is called while a child whose standard streams are
// all captured or null runs: every shortestMs (1 to 200), but never so
// often that it takes more than a fifth of the time (a look that took t is
// followed t * 4 later at the soonest), and at least five times a second.
// When it returns false, the child's whole process group is ended
// (SIGTERM, a second later SIGKILL) and ExecProgram returns, once the child
// is gone, with stopped set. nullptr: such children run unwatched.
using ChildWatch = bool (*)();
void SetChildWatch(ChildWatch watch, int shortestMs = 200);

// While above 0, a child whose streams are captured or null may write no
// file larger than this many bytes (a write past it fails and ends it).
void SetChildFileSizeLimit(long long bytes);

// The words of a DOS command tail: blanks and tabs separate them, double
// quotes group a text with blanks in it (the quotes are dropped).
std::vector<std::string> SplitCommandTail(const std::string& tail);

// word as one word of a command tail, quoted when it holds a blank or a
// tab; "" when it holds a double quote or is empty, which no word of a
// tail can carry.
std::string TailWord(const std::string& word);

// Gives the terminal back as a child that shares it would get it, for an
// end of the program that skips the exit chain. Does nothing when no
// around-hook is set.
void ReleaseTerminal();

// COMSPEC from the environment, else the bundled lumacmd next to the door
// (the folder of /proc/self/exe); "" when neither exists.
std::string ComspecPath();

}  // namespace plat
