#include "door/pack_description.h"

#include "door/file_list.h"
#include "door/text_file.h"
#include "kit/text_util.h"
#include "platform/files/dos_files.h"

namespace {

bool Blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::vector<std::string> PackDescription(std::string_view directory) {
  std::vector<std::string> lines;
  for (const char* name : {"FILE_ID.DIZ", "DESC.SDI"}) {
    std::vector<plat::DosDirEntry> found = plat::FindFiles(std::string(directory) + "\\" + name, 0);
    if (found.empty()) continue;
    TextFileReader file;
    // Whatever the archive carried under that name: a link out of the
    // folder, a FIFO or a folder is no description.
    if (!file.Open(found[0].hostPath, plat::Confine::kFolder)) continue;
    while (!file.Eof() && lines.size() < kPackDescriptionLines) {
      // An uploader's text: its control bytes shown for what they are.
      std::string line = VisibleControls(file.ReadLine(kEntryTextBound)).substr(0, kEntryTextBound);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (lines.empty() && Blank(line)) continue;
      lines.push_back(line);
    }
    while (!lines.empty() && Blank(lines.back())) lines.pop_back();
    if (!lines.empty()) return lines;
  }
  return lines;
}
