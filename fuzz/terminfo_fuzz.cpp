// The terminfo reader on any bytes, and the parameter language on any
// string: neither reads outside its input, a string read from an entry lies
// inside the entry, and putting parameters in makes a bounded string (the
// language has no loops: each sign gives a number's digits at most).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/terminfo_file.h"

namespace {

const char* const kNames[] = {"cup",   "csr",   "setaf", "setab", "sgr0",
                              "smcup", "rmcup", "kLFT5", "kHOM5", "khome",
                              "kf12",  "op",    "bel",   "el"};

// The longest text one sign can give: a number's digits with the padding
// that its width asks, 63 characters at most.
void CheckBounded(std::string_view code) {
  const std::string out = WithTerminfoParameters(code, 1234567, -89);
  FUZZ_CHECK(out.size() <= 32 * code.size() + 64, "parameters outgrew the code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBounded(bytes.substr(0, 512));
  if (const auto entry = TerminfoEntry::Parse(bytes)) {
    for (const char* name : kNames) {
      if (const auto value = entry->String(name)) {
        FUZZ_CHECK(bytes.find(*value) != std::string_view::npos,
                   "a string that the entry does not hold");
        CheckBounded(*value);
      }
      entry->Number(name);
      entry->Flag(name);
    }
  }
  return 0;
}
