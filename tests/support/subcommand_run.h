// A subcommand run in process, its exit status and what it wrote.
#pragma once

#include <string>
#include <vector>

#include "app/cli.h"

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// `input` is what a table named "-" reads.
inline Outcome Dicewright(const std::vector<std::string>& arguments,
                          const std::string& input = "") {
  StringSink out;
  StringSink err;
  StringSource in(input);
  const int status = RunSubcommand(arguments, out, err, false, in);
  return {status, out.str(), err.str()};
}
