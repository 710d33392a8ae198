// The page's entry to the rolling: the book's tables handed in as its data,
// and the draws the page asks for, each answered as text that the page's
// script reads.
#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "table/book_rolls.h"

namespace {

std::optional<BookRolls> rolls;
std::string answer;  // the last answer, kept until the next call

}  // namespace

extern "C" {

// Takes the book's tables; "" when they read, else why not.
EMSCRIPTEN_KEEPALIVE const char* book_load(const char* data) {
  std::string problem;
  std::vector<BookRollTable> tables = ReadBookRollData(data, problem);
  answer = problem;
  if (problem.empty()) rolls.emplace(std::move(tables));
  return answer.c_str();
}

// Begins the draws of a table from a seed of up to 20 digits, each result
// once when `unique` is 1; "" when begun, else why not.
EMSCRIPTEN_KEEPALIVE const char* book_start(const char* id, const char* seed,
                                            int unique) {
  const std::string text(seed);
  std::uint64_t number = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (!rolls) {
    answer = "the book's tables are not loaded";
  } else if (text.empty() || error != std::errc() ||
             end != text.data() + text.size()) {
    answer =
        "the seed must be a whole number from 0 to "
        "18446744073709551615, not \"" +
        text + "\"";
  } else {
    answer.clear();
    rolls->Start(id, number, unique == 1, answer);
  }
  return answer.c_str();
}

// The next draw on a table as a JSON object.
EMSCRIPTEN_KEEPALIVE const char* book_next(const char* id) {
  BookDraw draw;
  if (rolls)
    draw = rolls->Next(id);
  else
    draw.error = "the book's tables are not loaded";
  answer = BookDrawJson(draw);
  return answer.c_str();
}

}  // extern "C"
