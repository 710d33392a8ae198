// The run-time error report that ends the program after an untrapped error.
#pragma once

#include "toolkit/run_error.h"

// Writes the report at the cursor and keeps it as the closing text. When the
// user is at the terminal (`interactive`), asks for a key before the end.
void ShowErrorReport(const RunTimeError& error, bool interactive);
