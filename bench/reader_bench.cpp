// The readers of other tools' tables on the most results a table may hold:
// a Foundry export of version 13 (about 40 MB) and a spreadsheet's CSV. The
// reading is linear, and a JSON's results are never held as a whole tree.
#include <benchmark/benchmark.h>

#include <string>

#include "table/import_csv.h"
#include "table/import_json.h"

namespace {

// Builds the export by appending one object per result. Result i has the range [i, i] and weight
// 1, so with 3 results the ranges 1, 2 and 3 exactly cover the closing formula 1d3.
std::string FoundryExport(int results) {
  std::string json =
      "{\n  \"name\": \"Many\",\n  \"img\": \"icons/svg/d20-grey.svg\",\n"
      "  \"description\": \"\",\n  \"results\": [\n";
  // The comma goes in front of each result but the first, since JSON allows none after the last.
  for (int i = 1; i <= results; ++i) {
    const std::string n = std::to_string(i);
    json += std::string(i > 1 ? ",\n" : "") +
            "    {\n      \"type\": \"text\",\n      \"name\": \"Result " + n +
            "\",\n      \"description\": \"<p>The <em>caf\xC3\xA9</em> of "
            "@UUID[Compendium.world.actors.Actor.a" +
            n +
            "]{Vos}</p>\",\n      \"img\": \"icons/svg/d20-black.svg\",\n"
            "      \"weight\": 1,\n      \"range\": [" +
            n + ", " + n +
            "],\n      \"drawn\": false,\n      \"_id\": \"r0000000000" + n +
            "\",\n      \"flags\": {},\n      \"_stats\": {\"coreVersion\": "
            "\"13.345\", \"systemId\": \"dnd5e\"}\n    }";
  }
  return json + "\n  ],\n  \"formula\": \"1d" + std::to_string(results) +
         "\",\n  \"replacement\": true\n}\n";
}

// The text is built before the loop, so only the reading is timed.
void BM_FoundryExportOfTheMostResults(benchmark::State& state) {
  const std::string json = FoundryExport(kMostImportedResults);
  for (auto _ : state)
    benchmark::DoNotOptimize(ReadFoundryTable(json, "many").entries.size());
  // Iterations times the size of one text lets the library report bytes per second, a rate that
  // stays comparable if the text's length changes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_FoundryExportOfTheMostResults)->Unit(benchmark::kMillisecond);

// Each row has a semicolon inside its quoted text, which must not split the field, and a weight
// with a decimal comma, 1,5, which the semicolon separators leave whole.
void BM_CsvOfTheMostResults(benchmark::State& state) {
  std::string csv = "d100000;Result;Weight\r\n";
  for (int i = 1; i <= kMostImportedResults; ++i)
    csv += std::to_string(i) + ";\"Result " + std::to_string(i) +
           "; caf\xC3\xA9\";1,5\r\n";
  for (auto _ : state)
    benchmark::DoNotOptimize(ReadCsvTable(csv, "many").entries.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(csv.size()));
}
BENCHMARK(BM_CsvOfTheMostResults)->Unit(benchmark::kMillisecond);

}  // namespace
