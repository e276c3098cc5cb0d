// One line of a batch file, split into the commands of a pipeline with
// their redirections. Parameters (%0..%9) are put in as literal text while
// the line is split, so nothing inside a parameter can start a pipe, a
// redirection or a new word.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumacmd {

struct Command {
  std::vector<std::string> words;  // the command name first
  std::string input;               // "< FILE", or empty
  std::string output;              // "> FILE" or ">> FILE", or empty
  bool append = false;             // output was ">>"
};

// The commands of a line, joined by "|". Blanks and tabs separate words;
// double quotes group a text with blanks or | < > in it (the quotes are
// dropped); "%%" is one "%"; %n is params[n], or nothing when there are
// fewer parameters (a word that comes out empty and was not quoted is
// dropped). A command with no words (a stray "|") is kept out.
std::vector<Command> ParseBatchLine(std::string_view line, const std::vector<std::string>& params);

}  // namespace lumacmd
