// The book of 181 tables of the sizes that game masters' tables have: its
// making as a process beside exporting each table as html in a process of
// its own, the page's size, and the time headless Chromium takes to its DOM
// beside the same start on an empty page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/processes.h"

namespace {

constexpr int kTables = 181;

// 181 tables in a folder of the temporary directory, 6 to 120 results of 20
// to 140 characters each, some with formulas and some rolling on another
// table.
struct BookFolder {
  std::string path;
  std::vector<std::string> tables;
  BookFolder()
      : path((std::filesystem::temp_directory_path() /
              ("dicewright-book-bench-" + std::to_string(getpid())))
                 .string()) {
    std::filesystem::create_directories(path);
    const std::string words =
        "the old road winds past a ruined tower where wolves gather and a "
        "merchant sells gems of doubtful worth to travellers at dusk ";
    for (int t = 0; t < kTables; ++t) {
      const std::string name = path + "/table" + std::to_string(t) + ".tin";
      std::ofstream table(name, std::ios::binary);
      table << "Table " << t << " of the bench's book\n";
      const int results = 6 + (t * 37) % 115;
      for (int r = 0; r < results; ++r) {
        const std::size_t length =
            20 + static_cast<std::size_t>(r * 53 + t) % 121;
        std::string text = "Result " + std::to_string(r) + ": ";
        while (text.size() < length) text += words.substr((r + t) % 40, 30);
        text.resize(length);
        if (r % 10 == 3) text += " with [[2d6*10]] coins";
        // Every tenth table is one that the nine after it roll on.
        if (r % 15 == 7 && t % 10 != 0)
          text += " and [[table" + std::to_string(t - t % 10) + ".tin]]";
        table << text << " {" << 1 + (r * 7 + t) % 20 << "}\n";
      }
      tables.push_back(name);
    }
  }
  ~BookFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const BookFolder& Folder() {
  static const BookFolder folder;
  return folder;
}

void BookBesideExports(benchmark::State& state) {
  const std::string book = Folder().path + ".html";
  RunPairs(
      state,
      [&] {
        return TimedProcess(DICEWRIGHT_BINARY,
                            {"book", Folder().path, "-o", book});
      },
      [&] {
        double seconds = 0;
        for (const std::string& table : Folder().tables) {
          const double one = TimedProcess(
              DICEWRIGHT_BINARY, {"export", table, "-o", table + ".html"});
          if (one < 0) return one;
          seconds += one;
        }
        return seconds;
      });
  std::error_code ignored;
  state.counters["book_bytes"] =
      static_cast<double>(std::filesystem::file_size(book, ignored));
  state.counters["book_mib"] = state.counters["book_bytes"] / (1 << 20);
  std::filesystem::remove(book, ignored);
}

BENCHMARK(BookBesideExports)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The browser of the book's end-to-end test, started the same way.
std::string Browser() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string command =
        std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return name;
  }
  return "";
}

void BookDomReadyInChromium(benchmark::State& state) {
  const std::string browser = Browser();
  if (browser.empty()) {
    state.SkipWithError("no chromium (apt-get install chromium)");
    return;
  }
  const std::string book = Folder().path + "-dom.html";
  const std::string empty = Folder().path + "-empty.html";
  if (TimedProcess(DICEWRIGHT_BINARY, {"book", Folder().path, "-o", book}) <
      0) {
    state.SkipWithError("the book failed");
    return;
  }
  std::ofstream(empty) << "<!DOCTYPE html><title>empty</title>\n";
  int start = 0;
  const auto open = [&](const std::string& page) {
    std::vector<std::string> arguments = {"--headless",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--user-data-dir=" + Folder().path +
                                              "-profile" +
                                              std::to_string(start++),
                                          "--dump-dom",
                                          "file://" + page};
    if (getuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
    return TimedProcess(browser.c_str(), arguments);
  };
  std::vector<double> dom_ms;
  RunPairs(
      state,
      [&] {
        const double seconds = open(book);
        dom_ms.push_back(seconds);
        return seconds;
      },
      [&] {
        const double seconds = open(empty);
        if (!dom_ms.empty()) dom_ms.back() -= seconds;
        return seconds;
      });
  // The book's own share of the time: its load beside an empty page's.
  state.counters["dom_ms"] = Median(dom_ms) * 1e3;
  std::error_code ignored;
  std::filesystem::remove(book, ignored);
  std::filesystem::remove(empty, ignored);
  for (int i = 0; i < start; ++i)
    std::filesystem::remove_all(Folder().path + "-profile" + std::to_string(i),
                                ignored);
}

BENCHMARK(BookDomReadyInChromium)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
