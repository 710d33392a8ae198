// What the benchmarks that run the real binary share: the files they give
// it, and a run of a process with its time and its peak of memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/paired.h"

// A file in the temporary directory, removed at the end.
struct BenchFile {
  std::string path;
  BenchFile(const std::string& name, const std::string& bytes)
      : path((std::filesystem::temp_directory_path() /
              ("dicewright-bench-" + std::to_string(getpid()) + "-" + name))
                 .string()) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

struct ProcessRun {
  double seconds = -1;  // from the fork to the end; -1 unless the status
                        // was the one expected
  double peak_mb = 0;   // the largest resident set
};

// Runs the program (found on PATH) with the arguments, its output and error
// stream to /dev/null; a run that ends with another status than `expected`
// has no time.
inline ProcessRun RunProcess(const char* program,
                             const std::vector<std::string>& arguments,
                             int expected = 0) {
  ProcessRun run;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(program, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == expected)
    run.seconds = seconds;
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;  // KiB on Linux
  return run;
}

// The seconds of a run, or -1 unless it ends with status 0.
inline double TimedProcess(const char* program,
                           const std::vector<std::string>& arguments) {
  return RunProcess(program, arguments).seconds;
}

// A process to run: the program (found on PATH), its arguments and the
// status it ends with when it does its work.
struct Process {
  const char* program;
  std::vector<std::string> arguments;
  int expected = 0;
};

// The two as interleaved pairs (RunPairs), and the last run of each, for
// its peak of memory.
struct ProcessPair {
  ProcessRun measured;
  ProcessRun yardstick;
};
inline ProcessPair RunProcessPairs(benchmark::State& state,
                                   const Process& measured,
                                   const Process& yardstick) {
  ProcessPair last;
  RunPairs(
      state,
      [&] {
        last.measured =
            RunProcess(measured.program, measured.arguments, measured.expected);
        return last.measured.seconds;
      },
      [&] {
        last.yardstick = RunProcess(yardstick.program, yardstick.arguments,
                                    yardstick.expected);
        return last.yardstick.seconds;
      });
  return last;
}
