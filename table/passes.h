// The steps of the die-range generation, apart so that the passes can be run
// one at a time by tests and the benchmark. GenerateRanges is exactly
// StartGeneration, RunPass until it stops going on, then the success steps.
#pragma once

#include <string>

enum class PassResult { GoOn, Succeeded, Stopped };

// Singles hold every whole number only up to 2^24; on a larger die the
// ranges would overlap or leave gaps, so the largest die is the power of ten
// below that.
inline constexpr float kLargestDie = 10000000;
// The run-time error of a smallest share that needs a larger die.
inline constexpr int kTooRareError = 201;
// The run-time error of a bad share, its message naming the entry.
inline constexpr int kNoSharesError = 202;

// A share of 0 or less (a number text that is empty or no number reads as
// 0) can never be given a die value, however large the die.
inline constexpr bool IsBadShare(float shares) noexcept {
  return !(shares > 0);
}
// What is wrong with a bad share, said after the entry's name: "has 0
// shares; every result needs more than 0".
std::string BadShareText(float shares);

// Totals, the die, the help text and the start bias; returns the start step
// (MODIFY). Error 202, naming the entry, for a share of 0 or less, before
// anything changes; division by zero when there are no entries; error 201
// when the smallest share needs a die above 10,000,000.
float StartGeneration();

// One pass: the status header, the ranges with the current bias, the stop
// test, the bias moved by `modify`, row 5 and one key without waiting (+ and
// - change `modify`, S or s stop, Q ends the program).
// Pre: StartGeneration has run; records is at most 200, the reader's limit.
PassResult RunPass(float& modify);
