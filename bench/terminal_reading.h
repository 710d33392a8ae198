// What the benchmarks that run a program in a pseudo-terminal share: a run
// to its first frame, read to the last byte, and the terminal emptied on the
// program's way out.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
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

struct FirstFrame {
  bool ok = false;        // drawn, and the program ended with status 0
  double seconds = 0;     // from the fork to the last byte of the frame
  std::size_t bytes = 0;  // of the first frame, whole
};

// Runs the program (argv[0], with its arguments) in a pseudo-terminal of
// the size on xterm-256color until its first frame holds every text, then
// types `quit` and waits for its end.
inline FirstFrame RunToFirstFrame(const std::vector<const char*>& argv,
                                  unsigned short rows, unsigned short columns,
                                  const std::vector<std::string>& texts,
                                  char quit) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  FirstFrame frame;
  const auto begin = Clock::now();
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return frame;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    std::vector<char*> arguments;
    for (const char* argument : argv)
      arguments.push_back(const_cast<char*>(argument));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  std::string seen;
  Clock::time_point last_byte = begin;
  frame.ok = ReadFrame(master, texts, seen, last_byte);
  frame.seconds = std::chrono::duration<double>(last_byte - begin).count();
  frame.bytes = seen.size();
  if (write(master, &quit, 1) != 1) frame.ok = false;
  Drain(master);
  close(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) frame.ok = false;
  return frame;
}

}  // namespace bench
