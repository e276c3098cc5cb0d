#include "door/area_file.h"

#include <filesystem>

#include "platform/files/dos_files.h"

namespace fs = std::filesystem;

std::string AreaFileName(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  joined += '\\';
  joined += name;
  if (joined.size() > 255) joined.resize(255);
  return joined;
}

bool AreaFileAllowed(std::string_view directory, std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  std::string hostFile = plat::HostPath(AreaFileName(directory, name));
  std::string hostDir = plat::HostPath(directory);
  std::error_code ec;
  // A file that is no link, found right in the area's folder, is inside it
  // (the name holds no separator and no ".."): no real paths are needed,
  // which cost a look at every folder above the area for every picture.
  fs::file_status own = fs::symlink_status(hostFile, ec);
  if (!ec && fs::exists(own) && !fs::is_symlink(own) && fs::path(hostFile).parent_path() == fs::path(hostDir))
    return true;
  fs::path realFile = fs::canonical(hostFile, ec);
  if (ec || hostFile.empty()) return true;  // names nothing that could be opened
  fs::path realDir = fs::canonical(hostDir, ec);
  if (ec) return false;
  // Inside means below: the directory's own path is a prefix of the file's,
  // component by component.
  auto d = realDir.begin(), f = realFile.begin();
  for (; d != realDir.end(); ++d, ++f)
    if (f == realFile.end() || *d != *f) return false;
  return f != realFile.end();
}
