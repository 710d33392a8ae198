// Reading lines from a file of arbitrary bytes: Ctrl-Z, code 0 and CR, LF
// and CR LF in any mix, also across the reader's buffer boundary. Every line
// that the rules give comes back in order and nothing more; AtEnd is true
// exactly when no line is left; reading on is error 62; a line beyond the
// string limit is error 14.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/run_error.h"

namespace {

constexpr std::size_t kLongestLine = 32767;
// The reader's buffer; a first byte with its top bit set moves the rest of
// the input next to this boundary.
constexpr std::size_t kChunk = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshDisk();
  fuzz::Input input(data, size);
  const std::uint8_t layout = input.Byte();
  std::string bytes;
  if (layout & 0x80) {
    // A line that ends just before the boundary, or a line that reaches
    // the string limit when the long flag is set.
    const std::size_t length = (layout & 0x40) ? kLongestLine - (layout & 3)
                                               : kChunk - 1 - (layout & 0x1F);
    bytes.assign(length, 'x');
    if (!(layout & 0x40)) bytes += '\n';
  }
  bytes += input.Rest();
  fuzz::WriteHostFile("lines.txt", bytes);
  const std::vector<std::string> expected = fuzz::TextLines(bytes);

  OpenForInput("T:\\LINES.TXT", 1);
  for (std::size_t i = 0;; ++i) {
    const bool at_end = AtEnd(1);
    FUZZ_CHECK(at_end == (i == expected.size()),
               "AtEnd " + std::to_string(at_end) + " before line " +
                   std::to_string(i + 1) + " of " +
                   std::to_string(expected.size()));
    std::string line;
    int error = 0;
    try {
      line = ReadLine(1);
    } catch (const RunTimeError& raised) {
      error = raised.number();
    }
    if (i == expected.size()) {
      FUZZ_CHECK(error == 62,
                 "reading at the end gave error " + std::to_string(error));
      break;
    }
    if (expected[i].size() > kLongestLine) {
      FUZZ_CHECK(error == 14,
                 "a line of " + std::to_string(expected[i].size()) +
                     " characters gave error " + std::to_string(error));
      break;
    }
    FUZZ_CHECK(error == 0, "error " + std::to_string(error) + " at line " +
                               std::to_string(i + 1));
    FUZZ_CHECK(line == expected[i], "line " + std::to_string(i + 1) + " is " +
                                        fuzz::Quoted(line) + ", expected " +
                                        fuzz::Quoted(expected[i]));
  }
  CloseChannel(1);
  return 0;
}
