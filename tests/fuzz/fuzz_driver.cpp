// Runs a fuzz target without a fuzzing engine: its seeds, then a fixed
// number of inputs made by mutating them with a fixed-seed generator, so
// every run checks the same inputs. With clang's libFuzzer (tools/fuzz.sh)
// the same target searches for real.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Seeds of the target: the inputs its mutations start from.
std::vector<std::string> FuzzSeeds();

int main(int argc, char** argv) {
  long rounds = argc > 1 ? std::atol(argv[1]) : 20000;
  std::vector<std::string> seeds = FuzzSeeds();
  for (const std::string& s : seeds)
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  std::mt19937 rng(20261220);
  for (long r = 0; r < rounds; ++r) {
    std::string in = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      size_t at = in.empty() ? 0 : rng() % (in.size() + 1);
      switch (rng() % 4) {
        case 0:  // insert a random byte
          in.insert(in.begin() + static_cast<long>(at), static_cast<char>(rng()));
          break;
        case 1:  // change a byte
          if (!in.empty()) in[at % in.size()] = static_cast<char>(rng());
          break;
        case 2:  // drop a byte
          if (!in.empty()) in.erase(at % in.size(), 1);
          break;
        default:  // splice in a piece of another seed
          in.insert(at, seeds[rng() % seeds.size()].substr(0, 1 + rng() % 16));
          break;
      }
    }
    if (in.size() > 4096) in.resize(4096);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  }
  std::printf("%zu seeds and %ld mutated inputs ran\n", seeds.size(), rounds);
  return 0;
}
