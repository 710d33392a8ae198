// The die-range generation with its live bias search: the core's passes
// (table/passes.h), drawn as they run.
#pragma once

void GenerateRanges();
// The generation's memo of MODIFY's text forgets it, as at program start.
void ResetGeneration();

// The steps apart, so that the passes can be run one at a time by tests and
// the benchmark. GenerateRanges is exactly StartGeneration, RunPass until it
// stops going on, then the success steps.
enum class PassResult { GoOn, Succeeded, Stopped };

// Totals, the die, the help text and the start bias; returns the start step
// (MODIFY). Error 202, naming the entry, for a share of 0 or less, before
// anything changes; division by zero when there are no entries; error 201
// when the smallest share needs a die above 10,000,000.
float StartGeneration();

// One pass: the status header, the core's pass with the current bias, its
// ranges into the model, row 5 and one key (+ and - change `modify`, S or s
// stop, Q ends the program): without waiting after a pass computed, after
// the pass's frame in a swing shown from memory.
// Pre: StartGeneration has run; records is at most 200, the reader's limit.
PassResult RunPass(float& modify);
