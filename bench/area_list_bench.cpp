// ReadAreaList over listing files of growing length: the time per line must
// stay flat (one pass, no sorting, pages found through the page table).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/area_list.h"
#include "door/door_config.h"
#include "platform/arena.h"

namespace {

struct Area {
  std::string root;
  AreaRecord record;
  plat::Arena arena{256u << 20};

  explicit Area(int lines) {
    char tmpl[] = "/tmp/area_list_bench_XXXXXX";
    root = mkdtemp(tmpl);
    setenv("LANTHORN_DRIVES", ("C=" + root).c_str(), 1);
    std::filesystem::create_directories(root + "/PICS");
    // Three lines in four name a file (every tenth an archive, every
    // twentieth excluded music); the fourth continues the entry above.
    std::ofstream list(root + "/PICS/Files.BBS", std::ios::binary);
    for (int i = 0; i < lines; ++i) {
      if (i % 4 == 3) {
        list << "                        |  drawn for the " << i << "th time\r\n";
        continue;
      }
      const char* ext = i % 10 == 0 ? ".ZIP" : i % 20 == 1 ? ".MUS" : ".ANS";
      list << "PIC" << i % 100000 << ext << "   " << 1000 + i << "  01-02-94  A picture of something, number " << i
           << "\r\n";
    }
    std::ofstream(root + "/Lumadex.ctl") << "AREATABLE\n1 C:\\PICS\nENDAREATABLE\nARCHIVEDIR C:\\WORK\n"
                                            "UNPACKER ZIP unzip %1 -d %2\nUSEUNPACKER ZIP .ZIP .ARJ .LZH\n"
                                            "EXCLUDE .MUS .WAV\n";
    ResetDoorConfig();
    ReadDoorConfig("C:\\LUMADEX.CTL");
    record.Directory = "C:\\PICS";
    record.ListFile = "C:\\PICS\\Files.BBS";
    record.Description = "Bench";
  }
  ~Area() { std::filesystem::remove_all(root); }
};

void BM_ReadAreaList(benchmark::State& state) {
  Area area(static_cast<int>(state.range(0)));
  BrowseContext context;
  context.Area = &area.record;
  for (auto _ : state) {
    if (!ReadAreaList(context, area.arena)) state.SkipWithError("listing not read");
    benchmark::DoNotOptimize(AreaFiles.Tail);
    FreeAreaList();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAreaList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
