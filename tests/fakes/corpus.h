// The shared corpus of real files (art, listings, drop files, archives) that
// tests and benchmarks read where it lies, never copied: LUMADEX_CORPUS when
// set, else the corpus beside the source tree, else the workplace's shared
// folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace fakes {

// REL (a folder or a file of the corpus, "art" or "art/cursor/US-BK2.ICE")
// in the first corpus that has it, or an empty path on a machine without.
inline std::filesystem::path CorpusPath(const std::filesystem::path& rel) {
  namespace fs = std::filesystem;
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("LUMADEX_CORPUS")) roots.emplace_back(env);
#ifdef LUMA_SOURCE_DIR
  roots.push_back(fs::path(LUMA_SOURCE_DIR) / ".." / "shared" / "corpus");
#endif
  if (const char* src = std::getenv("LUMA_SOURCE_DIR")) roots.push_back(fs::path(src) / ".." / "shared" / "corpus");
  roots.emplace_back("/work/shared/corpus");
  for (const fs::path& root : roots) {
    std::error_code ec;
    if (fs::exists(root / rel, ec)) return fs::absolute(root / rel, ec);
  }
  return {};
}

// The pictures of the corpus's art folders (static, ascii, cursor, music),
// each named from "art" ("cursor/XMASTREE.ANS"), sorted; for a test run once
// per picture, one empty name when there is no corpus, which the test skips.
inline std::vector<std::string> CorpusPictureParams() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  fs::path art = CorpusPath("art");
  if (!art.empty()) {
    for (const char* folder : {"static", "ascii", "cursor", "music"})
      for (const auto& e : fs::directory_iterator(art / folder))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), art).string());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.emplace_back();
  return files;
}

}  // namespace fakes
