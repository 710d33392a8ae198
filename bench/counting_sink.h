// A sink for the benchmarks that run a subcommand in process: it counts the
// bytes written and keeps none of them.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/byte_stream.h"

class CountingSink final : public ByteSink {
 public:
  CountingSink() : ByteSink(false) {}
  std::size_t bytes = 0;

 private:
  bool Send(std::string_view written) override {
    bytes += written.size();
    return true;
  }
};
