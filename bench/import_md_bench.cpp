// The Markdown reader: a 64 MB note of 5 million rows refused by the real
// binary, its time and peak memory beside the process start alone
// (--version), first, while this process is small, since a child's peak
// counts the pages it had when it was forked; then a note with a table of
// 100,000 results read in process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/processes.h"
#include "table/import_md.h"

namespace {

// A note as Obsidian keeps it: front matter, a heading and a table of
// `rows` results, with marks and links or short and plain.
void WriteNote(std::ostream& note, int rows, bool long_texts) {
  note << "---\ntags: [loot]\n---\n# A long table\n\n"
       << (long_texts ? "| d100000 | Result |\n| ---: | --- |\n"
                      : "| Result |\n| --- |\n");
  for (int i = 1; i <= rows; ++i) {
    if (long_texts)
      note << "| " << i << " | **Caf\xC3\xA9** of the [[Baron Vos]], " << i % 97
           << " coins |\n";
    else
      note << "|abcdefgh " << i % 10 << "|\n";
  }
}

// The note as a file in the temporary directory, removed at the end.
struct NoteFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("dicewright-bench-" + std::to_string(getpid()) + ".md"))
                         .string();
  NoteFile(int rows, bool long_texts) {
    std::ofstream note(path, std::ios::binary);
    WriteNote(note, rows, long_texts);
  }
  ~NoteFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

void FiveMillionRowsRefusedBesideStart(benchmark::State& state) {
  const NoteFile note(5000000, false);
  const auto [refused, start] =
      RunProcessPairs(state, {DICEWRIGHT_BINARY, {"check", note.path}, 1},
                      {DICEWRIGHT_BINARY, {"--version"}});
  state.counters["peak_mb"] = refused.peak_mb;
  state.counters["start_peak_mb"] = start.peak_mb;
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(note.path)) / (1 << 20);
}

BENCHMARK(FiveMillionRowsRefusedBesideStart)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

void ReadHundredThousandResults(benchmark::State& state) {
  std::ostringstream written;
  WriteNote(written, 100000, true);
  const std::string note = written.str();
  for (auto _ : state) {
    const ImportedTable table = ReadMarkdownTable(note, "loot");
    if (table.entries.size() != 100000) {
      state.SkipWithError("the table did not read");
      return;
    }
    benchmark::DoNotOptimize(table.entries.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(note.size()));
}

BENCHMARK(ReadHundredThousandResults)->Unit(benchmark::kMillisecond);

}  // namespace
