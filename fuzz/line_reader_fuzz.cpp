// Reading lines from a file of arbitrary bytes: Ctrl-Z, code 0 and CR, LF
// and CR LF in any mix, also across the reader's buffer boundary. Every line
// that the line rule gives from the whole bytes comes back in order and
// nothing more, read in chunks; AtEnd is true exactly when no line is left;
// reading on is error 62; a line beyond the string limit is error 14. The
// rest of the data read at once, after as many lines as the input's second
// byte says, holds exactly the lines not yet read.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/run_error.h"
#include "toolkit/text_lines.h"

namespace {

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
  const std::size_t lines_first = input.Byte() % 4;
  bytes += input.Rest();
  fuzz::WriteHostFile("lines.txt", bytes);
  const std::vector<std::string> expected = SplitTextLines(bytes);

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

  OpenForInput("T:\\LINES.TXT", 1);
  std::size_t read = 0;
  while (read < lines_first && read < expected.size() &&
         expected[read].size() <= kLongestLine) {
    ReadLine(1);
    ++read;
  }
  const std::string rest = ReadText(1, std::string::npos);
  if (read == 0)
    FUZZ_CHECK(rest == TextData(bytes), "the text read at once is " +
                                            fuzz::Quoted(rest) + ", expected " +
                                            fuzz::Quoted(TextData(bytes)));
  const std::vector<std::string> rest_lines(
      expected.begin() + static_cast<std::ptrdiff_t>(read), expected.end());
  FUZZ_CHECK(SplitTextLines(rest) == rest_lines,
             "the rest after " + std::to_string(read) + " lines is " +
                 fuzz::Quoted(rest));
  FUZZ_CHECK(AtEnd(1), "data left after the rest");
  CloseChannel(1);
  return 0;
}
