// The die-range generation without a screen, for the command line: exactly
// the passes of the interactive generation (app/generate_pass.h), drawn into
// the screen model only. When the search comes back to a state it has been
// in, the keys that the generation's help text tells a user to press change
// MODIFY: + up to a number of times, then - until MODIFY is as many steps
// below its start. After that, or after a number of passes, it gives up.
#pragma once

#include <functional>

struct SearchBounds {
  int modify_steps = 5;  // each way
  int passes = 100000;
};

// A key taken at the end of a pass, and MODIFY after it.
struct ModifyChange {
  int pass = 0;
  float top = 0;   // the last entry's high in that pass
  float bias = 0;  // the bias the next pass uses
  char key = '+';
  float modify = 0;
};

struct SearchResult {
  bool settled = false;
  int passes = 0;
  float modify = 0;  // at the end
};

using ModifyReport = std::function<void(const ModifyChange&)>;

// Pre: the model holds a loaded table, every share above 0. The run-time
// errors of StartGeneration (the die limit, 201) pass through; the device
// in use is restored on the way out.
SearchResult GenerateWithoutScreen(const ModifyReport& report,
                                   const SearchBounds& bounds = {});
