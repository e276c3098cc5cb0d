// Throughput of the local ANSI interpreter against libvterm on the same
// large picture stream, in one run: compare the two bytes_per_second.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <string>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/cp437.h"
#include "platform/devices.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/fakes.h"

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

void BM_LocalAnsi(benchmark::State& state) {
  const std::string& stream = Stream();
  plat::Screen screen;
  fakes::FakeClock clock;
  plat::Devices saved = plat::Dev();
  plat::Dev().screen = &screen;
  plat::Dev().clock = &clock;
  DoorSessionClear();
  AnsiReset();
  for (auto _ : state) {
    for (unsigned char c : stream) AnsiLocalChar(c);
    benchmark::DoNotOptimize(screen.At(1, 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  plat::Dev() = saved;
}

// The same pictures as UTF-8 (what libvterm reads), in one write per
// picture-sized block.
void BM_Libvterm(benchmark::State& state) {
  static const std::string utf8 = plat::Cp437ToUtf8(Stream());
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* scr = vterm_obtain_screen(vt);
  vterm_screen_reset(scr, 1);
  for (auto _ : state) {
    for (size_t pos = 0; pos < utf8.size(); pos += 4096)
      vterm_input_write(vt, utf8.data() + pos, std::min<size_t>(4096, utf8.size() - pos));
    vterm_screen_flush_damage(scr);
  }
  // Counted in the stream's CP437 bytes, so the two rates compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
  vterm_free(vt);
}

BENCHMARK(BM_LocalAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
