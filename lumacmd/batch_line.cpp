#include "lumacmd/batch_line.h"

namespace lumacmd {
namespace {

enum class Target { kWord, kInput, kOutput };

struct LineSplitter {
  explicit LineSplitter(const std::vector<std::string>& p) : params(p) {}
  const std::vector<std::string>& params;
  std::vector<Command> commands{1};
  std::string word;
  bool haveWord = false;  // a quote makes even an empty word count
  Target target = Target::kWord;

  void EndWord() {
    if (!word.empty() || haveWord) {
      Command& c = commands.back();
      switch (target) {
        case Target::kWord: c.words.push_back(word); break;
        case Target::kInput: c.input = word; break;
        case Target::kOutput: c.output = word; break;
      }
      target = Target::kWord;
    }
    word.clear();
    haveWord = false;
  }

  void EndCommand() {
    EndWord();
    commands.emplace_back();
  }
};

}  // namespace

std::vector<Command> ParseBatchLine(std::string_view line, const std::vector<std::string>& params) {
  LineSplitter s(params);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '%' && i + 1 < line.size()) {
      char n = line[i + 1];
      if (n == '%') {
        s.word += '%';
        ++i;
        continue;
      }
      if (n >= '0' && n <= '9') {
        size_t k = static_cast<size_t>(n - '0');
        if (k < params.size()) s.word += params[k];
        ++i;
        continue;
      }
    }
    if (c == '"') {
      quoted = !quoted;
      s.haveWord = true;
      continue;
    }
    if (quoted) {
      s.word += c;
      continue;
    }
    switch (c) {
      case ' ':
      case '\t': s.EndWord(); break;
      case '|': s.EndCommand(); break;
      case '<':
        s.EndWord();
        s.target = Target::kInput;
        break;
      case '>':
        s.EndWord();
        s.commands.back().append = i + 1 < line.size() && line[i + 1] == '>';
        if (s.commands.back().append) ++i;
        s.target = Target::kOutput;
        break;
      default: s.word += c;
    }
  }
  s.EndWord();
  std::vector<Command> out;
  for (auto& c : s.commands)
    if (!c.words.empty()) out.push_back(std::move(c));
  return out;
}

}  // namespace lumacmd
