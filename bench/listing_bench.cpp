// A page of a long listing: a directory of 5,000 table files, half of them
// described in its DESCRIPT.ION, listed by the file selector on the script
// device; and a page beside the same page of a directory whose DESCRIPT.ION
// has 250 lines instead of 5,000. The time of a page runs from the key that
// asks for it to the wait for the next key, once the page is drawn; each of the
// listing's pages is drawn for the first time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "bench/paired.h"
#include "files/select.h"
#include "platform/device.h"
#include "platform/hostfs.h"
#include "platform/pc_keys.h"
#include "platform/script_device.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A user who presses each key once the screen asks for it: the keys come
// only to the waits for one, whose times are kept; a poll finds none, and a
// pause runs out.
class TimedKeys final : public Device {
 public:
  explicit TimedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  void Present(const ScreenCells&) override {}
  std::string PollKey() override { return ""; }
  std::string WaitKey() override {
    waits.push_back(Clock::now());
    if (next_ == keys_.size()) throw ScriptExhausted("the last page is shown");
    return keys_[next_++];
  }
  bool WaitForKey(int milliseconds) override { return milliseconds < 0; }

  std::vector<Clock::time_point> waits;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

// A directory of 5,000 table files, removed at the end. Its DESCRIPT.ION
// describes every other file, or, given a number of lines, every twentieth
// file and as many lines as it takes for files that are not there.
struct ListingDirectory {
  std::string root;
  explicit ListingDirectory(int lines = 0) {
    root = (fs::temp_directory_path() /
            ("dicewright-bench-" + std::to_string(getpid()) + "-listing-" +
             std::to_string(lines)))
               .string();
    fs::create_directories(root + "/TABLES");
    std::ofstream descriptions(root + "/TABLES/descript.ion", std::ios::binary);
    int written = 0;
    for (int i = 1; i <= 5000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%04d.TIN", i);
      std::ofstream(root + "/TABLES/" + name) << "Table\nResult {1}\n";
      if (i % (lines == 0 ? 2 : 20) == 0) {
        descriptions << name << " The table of the treasures found in room "
                     << i << "\r\n";
        ++written;
      }
    }
    for (int i = 1; written < lines; ++i, ++written)
      descriptions << "GONE" << i << ".TIN A table that was here once\r\n";
    descriptions.close();
  }
  ~ListingDirectory() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// The drive, then every page after the first: 305 files, 22 pages.
constexpr int kPages = 21;

// The times of the listing's pages after the first, each from the key that
// asks for it to the wait for the next; none when a page was not shown.
std::vector<double> PageTimes(const ListingDirectory& directory) {
  setenv("DICEWRIGHT_DRIVES", ("D=" + directory.root).c_str(), 1);
  hostfs::ReloadDrives();
  std::vector<std::string> keys = {keys::kEnter};
  for (int i = 0; i < kPages; ++i) keys.push_back(keys::kPgDn);
  ResetProgramState();
  TimedKeys device(keys);
  SetDevice(&device);
  try {
    SelectFile("Read in a .TIN file", "D:\\TABLES", "TIN", "N");
  } catch (const ScriptExhausted&) {
    // The keys end with the last page on the screen.
  }
  SetDevice(nullptr);
  unsetenv("DICEWRIGHT_DRIVES");
  hostfs::ReloadDrives();
  // Wait 1 is the drive's choice, 2 the first page's; each later one
  // follows a PgDn.
  std::vector<double> pages;
  if (device.waits.size() != kPages + 2) return pages;
  for (std::size_t i = 2; i < device.waits.size(); ++i)
    pages.push_back(
        std::chrono::duration<double>(device.waits[i] - device.waits[i - 1])
            .count());
  return pages;
}

void ListingPage(benchmark::State& state) {
  const ListingDirectory directory;
  std::vector<double> pages;
  for (auto _ : state) {
    const std::vector<double> times = PageTimes(directory);
    if (times.empty()) {
      state.SkipWithError("the listing did not show every page");
      break;
    }
    pages.insert(pages.end(), times.begin(), times.end());
    state.SetIterationTime(*std::max_element(times.begin(), times.end()));
  }
  state.counters["page_ms"] = Median(pages) * 1e3;
  std::sort(pages.begin(), pages.end());
  if (!pages.empty()) state.counters["slowest_page_ms"] = pages.back() * 1e3;
}

BENCHMARK(ListingPage)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A page of a listing whose DESCRIPT.ION has 5,000 lines, beside the same
// page with 250: the descriptions are found through an index made once per
// listing, so the ratio stays near 1.
void ListingPageBesideFewLines(benchmark::State& state) {
  const ListingDirectory many(5000);
  const ListingDirectory few(250);
  const auto median_page = [](const ListingDirectory& directory) {
    const std::vector<double> times = PageTimes(directory);
    return times.empty() ? -1.0 : Median(times);
  };
  RunPairs(
      state, [&] { return median_page(many); },
      [&] { return median_page(few); });
}

BENCHMARK(ListingPageBesideFewLines)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
