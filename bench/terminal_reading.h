// What the benchmarks that run a program in a pseudo-terminal share: reading
// its first frame to the last byte, and emptying the terminal on its way out.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Longer than any pause within one frame's output, short beside a start.
inline constexpr std::chrono::milliseconds kQuiet{150};

// Reads the terminal into `seen` until every text has come and nothing more
// comes within kQuiet; the time of the last byte read. False when the
// program ended or fell silent first.
inline bool ReadFrame(int master, const std::vector<std::string>& texts,
                      std::string& seen, Clock::time_point& last_byte) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  char buffer[65536];
  for (;;) {
    bool drawn = true;
    for (const std::string& text : texts)
      drawn = drawn && seen.find(text) != std::string::npos;
    const auto until = drawn ? last_byte + kQuiet : deadline;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return drawn;
    pollfd descriptor{master, POLLIN, 0};
    const int ready = poll(&descriptor, 1, static_cast<int>(left.count()));
    if (ready <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    last_byte = Clock::now();
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

// Empties the terminal until the program has closed it, so that it never
// blocks on a full terminal on its way out.
inline void Drain(int master) {
  char buffer[4096];
  for (;;) {
    pollfd descriptor{master, POLLIN, 0};
    if (poll(&descriptor, 1, 2000) <= 0) return;
    if (read(master, buffer, sizeof buffer) <= 0) return;
  }
}

}  // namespace bench
