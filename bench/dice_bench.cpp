// The best fit of a table's results onto the sums of many dice: its cost
// grows with the sums times the results, so that 200 results on the 991
// sums of 10d100 are laid out well within a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "table/dice_curves.h"

namespace {

void BM_BestFitOnTenDiceOfAHundred(benchmark::State& state) {
  const std::vector<Count> counts = SumCounts(10, 100);
  std::vector<float> shares;
  for (int i = 0; i < state.range(0); ++i)
    shares.push_back(static_cast<float>(1 + (i * 37) % 11));
  for (auto _ : state) benchmark::DoNotOptimize(BestFitRuns(counts, shares));
}
BENCHMARK(BM_BestFitOnTenDiceOfAHundred)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
