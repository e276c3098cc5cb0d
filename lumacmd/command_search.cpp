#include "lumacmd/command_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"

namespace lumacmd {
namespace {

bool IsProgram(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasDrive(std::string_view w) {
  return w.size() >= 2 && w[1] == ':' && ((w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z'));
}

std::string_view Extension(std::string_view word) {
  size_t dot = word.rfind('.');
  size_t sep = word.find_last_of("\\/");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return {};
  return word.substr(dot);
}

}  // namespace

bool IsDosForm(std::string_view arg) { return arg.find('\\') != std::string_view::npos || HasDrive(arg); }

std::string OwnFolder() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (std::string own = OwnFolder(); !own.empty()) folders.push_back(own);
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      size_t colon = rest.find(':');
      std::string_view dir = rest.substr(0, colon);
      folders.emplace_back(dir.empty() ? "." : dir);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return folders;
}

std::string FindExternal(std::string_view word, const std::vector<std::string>& folders) {
  std::vector<std::string> names;
  std::string ext = plat::DosUpper(Extension(word));
  if (ext == ".COM" || ext == ".EXE" || ext == ".BAT") names.emplace_back(word.substr(0, word.size() - 4));
  names.emplace_back(word);
  if (word.find_first_of("\\/") != std::string_view::npos || HasDrive(word)) {
    for (const auto& n : names)
      if (std::string p = plat::HostPath(n); IsProgram(p)) return p;
    return "";
  }
  for (const auto& dir : folders)
    for (const auto& n : names)
      if (std::string p = plat::HostPath(dir + "/" + n); IsProgram(p)) return p;
  return "";
}

std::string FindBatchFile(std::string_view word) {
  if (plat::DosUpper(Extension(word)) != ".BAT") return "";
  std::string p = plat::HostPath(word);
  return IsRegular(p) ? p : "";
}

}  // namespace lumacmd
