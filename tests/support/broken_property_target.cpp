// A fuzz target whose property breaks on the input "break" and whose code
// reads past the end of an input "over", for the test of the replay driver.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(input != "break", "the input was break");
  if (input == "over") {
    volatile std::uint8_t past = data[size + 8];
    (void)past;
  }
  return 0;
}
