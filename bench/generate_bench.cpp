// The passes of the die-range generation on a full table whose search never
// ends: the status header, the sweep over 200 entries, row 5 and the key
// poll, drawn into the screen model on the do-nothing device.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "app/generate.h"
#include "app/model.h"
#include "toolkit/console.h"

namespace {

void OscillatingPasses(benchmark::State& state) {
  ResetConsole();
  ResetModel();
  ProgramVersion = 8.4f;
  // Shares of 1 to 7 totalling 804: the rounding of `one` keeps the bias
  // swinging between -1 and -.5.
  TableHeader.records = kMaxEntries;
  for (std::size_t i = 1; i <= kMaxEntries; ++i) {
    EntryTable[i].shares = static_cast<float>(1 + (3 * i) % 7);
  }
  float modify = StartGeneration();
  for (auto _ : state) {
    if (RunPass(modify) != PassResult::GoOn) {
      state.SkipWithError("the search came to an end");
      break;
    }
  }
  state.counters["passes"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(OscillatingPasses);

}  // namespace
