// Throughput of the local ANSI interpreter against libvterm on the same
// streams, in one run: compare the bytes_per_second of each pair. The
// streams: about 1.5 MB of our own generated pictures, a real 1 MB
// animation from the corpus, and every picture of the corpus's art on its
// own, each as one pair (BM_LocalAnsiFile/NAME and BM_LibvtermFile/NAME,
// run one after the other; skipped when there is no corpus).
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/files/cp437.h"
#include "platform/devices.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/corpus.h"

namespace {

// About 1.5 MB of generated pictures, no tunes (they would only wait).
const std::string& Stream() {
  static const std::string s = [] {
    std::string out;
    for (uint32_t seed = 1; out.size() < (1u << 20) + (1u << 19); ++seed)
      out += pictures::Generate(seed, {.tokens = 2000, .tunes = false});
    return out;
  }();
  return s;
}

// A file of the corpus of real art, or nothing on a machine without it.
std::string CorpusFile(const std::string& rel) {
  std::ifstream in(fakes::CorpusPath(rel), std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string& Animation() {
  static const std::string s = CorpusFile("art/cursor/US-BK2.ICE");
  return s;
}

// quiet: tunes are read but not played (QUIET), so a music file measures
// the interpreter, not its tunes' length.
void LocalAnsi(benchmark::State& state, const std::string& stream, bool quiet = false) {
  if (stream.empty()) return state.SkipWithError("no corpus: art/cursor/US-BK2.ICE not found");
  plat::Screen screen;
  fakes::FakeClock clock;
  plat::Devices saved = plat::Dev();
  plat::Dev().screen = &screen;
  plat::Dev().clock = &clock;
  DoorSessionClear();
  Session.Quiet = quiet;
  AnsiReset();
  for (auto _ : state) {
    AnsiLocalWrite(stream);
    benchmark::DoNotOptimize(screen.At(1, 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  plat::Dev() = saved;
}

// The same bytes as UTF-8 (what libvterm reads), in one write per
// picture-sized block; counted in the stream's CP437 bytes, so the two
// rates compare.
void Libvterm(benchmark::State& state, const std::string& stream) {
  if (stream.empty()) return state.SkipWithError("no corpus: art/cursor/US-BK2.ICE not found");
  const std::string utf8 = plat::Cp437ToUtf8(stream);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* scr = vterm_obtain_screen(vt);
  vterm_screen_reset(scr, 1);
  for (auto _ : state) {
    for (size_t pos = 0; pos < utf8.size(); pos += 4096)
      vterm_input_write(vt, utf8.data() + pos, std::min<size_t>(4096, utf8.size() - pos));
    vterm_screen_flush_damage(scr);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  vterm_free(vt);
}

void BM_LocalAnsi(benchmark::State& state) { LocalAnsi(state, Stream()); }
void BM_Libvterm(benchmark::State& state) { Libvterm(state, Stream()); }
void BM_LocalAnsiAnimation(benchmark::State& state) { LocalAnsi(state, Animation()); }
void BM_LibvtermAnimation(benchmark::State& state) { Libvterm(state, Animation()); }

BENCHMARK(BM_LocalAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalAnsiAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibvtermAnimation)->Unit(benchmark::kMillisecond);

// Every file of the corpus's art folder (its index aside), by its path
// there.
void RegisterCorpusPictures() {
  namespace fs = std::filesystem;
  fs::path art = fakes::CorpusPath("art");
  if (art.empty()) return;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(art))
    if (e.is_regular_file() && e.path().filename() != "INDEX.md") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  static std::deque<std::string> streams;
  for (const fs::path& f : files) {
    std::string rel = fs::relative(f, art).string();
    const std::string& s = streams.emplace_back(CorpusFile("art/" + rel));
    if (s.empty()) continue;
    benchmark::RegisterBenchmark(("BM_LocalAnsiFile/" + rel).c_str(),
                                 [&s](benchmark::State& st) { LocalAnsi(st, s, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LibvtermFile/" + rel).c_str(), [&s](benchmark::State& st) { Libvterm(st, s); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterCorpusPictures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
