// Figures measured beside a yardstick: each iteration runs the two in turn,
// the order swapped every other time, so that both see the same load on a
// shared machine and neither always has the warmer cache. The figure is the
// median of the pairwise ratios, which one slow moment cannot move much.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

// The seconds one run took, or a negative value when it failed.
using TimedRun = std::function<double()>;

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

// Runs `measured` and `yardstick` as interleaved pairs; sets the counters
// "ratio" (median of measured / yardstick), "ms" and "yardstick_ms" (the
// medians of each). The iteration time is that of `measured`.
inline void RunPairs(benchmark::State& state, const TimedRun& measured,
                     const TimedRun& yardstick) {
  std::vector<double> ratios;
  std::vector<double> measured_times;
  std::vector<double> yardstick_times;
  bool measured_first = true;
  for (auto _ : state) {
    double measured_s = 0;
    double yardstick_s = 0;
    if (measured_first) {
      measured_s = measured();
      yardstick_s = yardstick();
    } else {
      yardstick_s = yardstick();
      measured_s = measured();
    }
    measured_first = !measured_first;
    if (measured_s < 0 || yardstick_s <= 0) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(measured_s);
    ratios.push_back(measured_s / yardstick_s);
    measured_times.push_back(measured_s);
    yardstick_times.push_back(yardstick_s);
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["ms"] = Median(measured_times) * 1e3;
  state.counters["yardstick_ms"] = Median(yardstick_times) * 1e3;
}
