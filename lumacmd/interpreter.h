// The batch interpreter: runs batch files and single commands the way the
// door's unpack batch file needs, with the built-in ECHO, ERASE (DEL), IF,
// EXIT and REM, and external programs started from an argument vector.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumacmd {

struct Command;

class Interpreter {
 public:
  // Folders searched for external programs (SearchFolders() by default).
  explicit Interpreter(std::vector<std::string> folders);

  // Runs the batch file at hostPath; params[0] is its name as given (%0),
  // params[1..] its arguments. Lines run until the end or EXIT. Returns the
  // ERRORLEVEL when it ends.
  int RunBatch(const std::string& hostPath, const std::vector<std::string>& params);

  // Runs one line of batch text with the parameters in place.
  void RunLine(std::string_view line, const std::vector<std::string>& params);

  // Runs one command given as words (what follows /C): a batch file, a
  // built-in or a program. Nothing in the words is read as a pipe or a
  // redirection.
  void RunWords(const std::vector<std::string>& words);

  // The exit code of the last program (what IF ERRORLEVEL tests).
  int ErrorLevel() const { return errorLevel_; }
  // The signal that killed the last program, when that program set the
  // ERRORLEVEL (128 + the signal); 0 when it exited or nothing ran.
  int LastSignal() const { return lastSignal_; }
  // True once EXIT has run.
  bool Exited() const { return exited_; }

 private:
  // Runs one command with its standard input and output (-1: inherited).
  void RunCommand(std::vector<std::string> words, int in, int out);
  // Takes leading "IF [NOT] ERRORLEVEL n", "IF [NOT] EXIST name" and
  // "IF a==b" off words; false when a condition does not hold.
  bool TakeCondition(std::vector<std::string>& words);
  void Erase(const std::vector<std::string>& words, int in, int out);
  void Echo(const std::vector<std::string>& words, int out);
  void RunExternal(const std::vector<std::string>& words, int in, int out);
  void RunPipeline(std::vector<Command>& commands);

  std::vector<std::string> folders_;
  int errorLevel_ = 0;
  int lastSignal_ = 0;
  bool exited_ = false;
  int depth_ = 0;
};

}  // namespace lumacmd
