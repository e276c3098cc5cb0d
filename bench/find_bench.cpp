// The area menu's search on a generated mirror: 1,000 area folders of 100
// pictures each, every one with a SAUCE record, listings of bare names in
// upper case (as lumalist writes them for a Linux folder of lower-case
// names). Measured in one run, all files in the page cache alike:
//   baseline: reading every picture's last 128 bytes once (open, fstat,
//             pread, close by its name on disk);
//   cold:     a search with an empty FINDINDEX folder (every listing read,
//             every record read, every area's index written);
//   warm:     the same search with the index in place.
// Prints one line: "baseline S cold S warm S hits N files N".
// FIND_BENCH_AREAS and FIND_BENCH_PER_AREA make the mirror smaller.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/art_search.h"
#include "door/door_config.h"
#include "kit/text_util.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Sauce(const std::string& title, const std::string& artist, const std::string& group) {
  std::string r = "SAUCE00" + Pad(title, 35) + Pad(artist, 20) + Pad(group, 20) + "19960101";
  r += std::string(4, '\0');
  r += "\x01\x01";
  r += std::string("\x50\0\x19\0\0\0\0\0", 8);
  r += std::string(2, '\0');
  r += std::string(22, '\0');
  return r;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  int areas = Env("FIND_BENCH_AREAS", 1000), perArea = Env("FIND_BENCH_PER_AREA", 100);
  char tmpl[] = "/tmp/find_bench_XXXXXX";
  fs::path root = mkdtemp(tmpl);
  fs::path index = root / "index";
  std::deque<AreaRecord> records;
  std::vector<std::string> files;
  ResetDoorConfig();
  std::string body(2000, 'x');
  for (int a = 0; a < areas; ++a) {
    char pack[32];
    std::snprintf(pack, sizeof pack, "pack%04d", a);
    fs::path folder = root / "art" / pack;
    fs::create_directories(folder);
    std::ofstream listing(folder / "files.bbs", std::ios::binary);
    for (int p = 0; p < perArea; ++p) {
      char name[32];
      std::snprintf(name, sizeof name, "p%04d_%03d.ans", a, p);
      int n = a * perArea + p;
      std::ofstream(folder / name, std::ios::binary)
          << "\x1b[0m" << body << "\r\n\x1a"
          << Sauce("Picture " + std::to_string(n), "Artist " + std::to_string(n % 997),
                   "Group " + std::to_string(n % 89));
      listing << UpperText(name) << "\r\n";
      files.push_back((folder / name).string());
    }
    AreaRecord& r = records.emplace_back();
    r.Number = static_cast<int16_t>(a + 1);
    r.Directory = UpperText((folder).string());  // as the configuration reader stores it
    r.ListFile = r.Directory + "\\FILES.BBS";
    Config.AreaList.Append(&r);
  }
  std::vector<std::string> words = SearchWords("artist 421 group");
  std::vector<double> baseline, cold, warm;
  size_t hits = 0;
  for (int run = 0; run < 3; ++run) {
    auto t0 = Clock::now();
    long sum = 0;
    char tail[128];
    for (const std::string& f : files) {
      int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0 && pread(fd, tail, sizeof tail, st.st_size - 128) == 128) sum += tail[0];
      if (fd >= 0) close(fd);
    }
    baseline.push_back(Seconds(t0));
    if (sum == 0) std::fprintf(stderr, "no tail was read\n");
    fs::remove_all(index);
    fs::create_directory(index);
    t0 = Clock::now();
    hits = FindArt(words, index.string()).size();
    cold.push_back(Seconds(t0));
    t0 = Clock::now();
    size_t again = FindArt(words, index.string()).size();
    warm.push_back(Seconds(t0));
    if (again != hits) std::fprintf(stderr, "the index found %zu, the folders %zu\n", again, hits);
  }
  std::printf("baseline %.4f cold %.4f warm %.4f hits %zu files %zu\n", Median(baseline), Median(cold), Median(warm),
              hits, files.size());
  fs::remove_all(root);
  return hits == 0 ? 1 : 0;
}
