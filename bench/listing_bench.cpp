// A page of a long listing: a directory of 5,000 table files, half of them
// described in its DESCRIPT.ION, listed by the file selector on the script
// device. The time of a page runs from the key that asks for it to the wait
// for the next key, once the page is drawn; each of the listing's pages is
// drawn for the first time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The directory of the listing, removed at the end.
struct ListingDirectory {
  std::string root;
  ListingDirectory() {
    root = (fs::temp_directory_path() /
            ("dicewright-bench-" + std::to_string(getpid()) + "-listing"))
               .string();
    fs::create_directories(root + "/TABLES");
    std::ofstream descriptions(root + "/TABLES/descript.ion", std::ios::binary);
    for (int i = 1; i <= 5000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%04d.TIN", i);
      std::ofstream(root + "/TABLES/" + name) << "Table\nResult {1}\n";
      if (i % 2 == 0)
        descriptions << name << " The table of the treasures found in room "
                     << i << "\r\n";
    }
    descriptions.close();
  }
  ~ListingDirectory() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

void ListingPage(benchmark::State& state) {
  const ListingDirectory directory;
  setenv("DICEWRIGHT_DRIVES", ("D=" + directory.root).c_str(), 1);
  // The drive, then every page after the first: 305 files, 22 pages.
  std::vector<std::string> keys = {keys::kEnter};
  constexpr int kPages = 21;
  for (int i = 0; i < kPages; ++i) keys.push_back(keys::kPgDn);
  std::vector<double> pages;
  for (auto _ : state) {
    ResetProgramState();
    TimedKeys device(keys);
    SetDevice(&device);
    try {
      SelectFile("Read in a .TIN file", "D:\\TABLES", "TIN", "N");
    } catch (const ScriptExhausted&) {
      // The keys end with the last page on the screen.
    }
    SetDevice(nullptr);
    // Wait 1 is the drive's choice, 2 the first page's; each later one
    // follows a PgDn.
    if (device.waits.size() != kPages + 2) {
      state.SkipWithError("the listing did not show every page");
      break;
    }
    double slowest = 0;
    for (std::size_t i = 2; i < device.waits.size(); ++i) {
      const double seconds =
          std::chrono::duration<double>(device.waits[i] - device.waits[i - 1])
              .count();
      pages.push_back(seconds);
      slowest = std::max(slowest, seconds);
    }
    state.SetIterationTime(slowest);
  }
  unsetenv("DICEWRIGHT_DRIVES");
  hostfs::ReloadDrives();
  state.counters["page_ms"] = Median(pages) * 1e3;
  std::sort(pages.begin(), pages.end());
  if (!pages.empty()) state.counters["slowest_page_ms"] = pages.back() * 1e3;
}

BENCHMARK(ListingPage)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
