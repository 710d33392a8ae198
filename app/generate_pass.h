// The steps of the die-range generation, apart so that the passes can be run
// one at a time by tests and the benchmark. GenerateRanges is exactly
// StartGeneration, RunPass until it stops going on, then the success steps.
#pragma once

enum class PassResult { GoOn, Succeeded, Stopped };

// Singles hold every whole number only up to 2^24; on a larger die the
// ranges would overlap or leave gaps, so the largest die is the power of ten
// below that.
inline constexpr float kLargestDie = 10000000;
// The run-time error of a smallest share that needs a larger die.
inline constexpr int kTooRareError = 201;

// Totals, the die, the help text and the start bias; returns the start step
// (MODIFY). Division by zero when the shares total 0; error 201 when the
// smallest share needs a die above 10,000,000; overflow when the die
// outgrows the singles (a share of 0 or below).
float StartGeneration();

// One pass: the status header, the ranges with the current bias, the stop
// test, the bias moved by `modify`, row 5 and one key without waiting (+ and
// - change `modify`, S or s stop, Q ends the program).
// Pre: StartGeneration has run; records is at most 200, the reader's limit.
PassResult RunPass(float& modify);
