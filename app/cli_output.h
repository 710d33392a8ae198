// The output of the command line: to standard output, or to a file that is
// replaced only once the new one is complete.
#pragma once

#include <string>
#include <string_view>

#include "app/cli_options.h"
#include "platform/hostfs.h"

namespace cli {

// True when the output is shown on a terminal, where even the data formats
// show control codes instead of sending them.
bool ToTerminal(const Invocation& run);

// The output written as it is made, to standard output or to a temporary
// file beside -o's that replaces it once Finish finds it complete. The first
// failure stops the writing and is told by Finish.
class ResultWriter {
 public:
  explicit ResultWriter(const Invocation& run);
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  void Write(std::string_view bytes);
  // The exit status; a failure told on the error stream.
  int Finish();

 private:
  const Invocation& run_;
  hostfs::Target target_;
  hostfs::Replacement replacement_;
  int error_ = kOk;
};

// Writes `bytes` to -o's file or to standard output; the exit status, a
// failure told on the error stream.
int WriteResult(const Invocation& run, std::string_view bytes);

// False, and told on the error stream, when standard output has failed.
bool Flushed(const Invocation& run);

}  // namespace cli
