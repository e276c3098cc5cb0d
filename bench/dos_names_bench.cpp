// Short aliases for a folder of long, alike names (an unpacked art pack):
// the time per name must stay flat from 1,000 to 20,000 names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/dos_names.h"

static void BM_DosNamesFor(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "artpack_2024_piece_%05d.ans", i);
    names.push_back(buf);
  }
  for (auto _ : state) benchmark::DoNotOptimize(plat::DosNamesFor(names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DosNamesFor)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
