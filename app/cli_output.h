// The output of the command line: to standard output, or to a file that is
// replaced only once the new one is complete.
#pragma once

#include <string>

#include "app/cli_options.h"

namespace cli {

// True when the output is shown on a terminal, where even the data formats
// show control codes instead of sending them.
bool ToTerminal(const Invocation& run);

// Writes `bytes` to -o's file or to standard output; the exit status, a
// failure told on the error stream.
int WriteResult(const Invocation& run, const std::string& bytes);

// False, and told on the error stream, when standard output has failed.
bool Flushed(const Invocation& run);

}  // namespace cli
