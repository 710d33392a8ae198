// The run-time error report: after an untrapped error it ends the program;
// after an error in an action of a menu it leads back to that menu.
#pragma once

#include "toolkit/run_error.h"

// Where the program goes once the report has been read.
enum class ReportEnd { System, Menu };

// Writes the report at the cursor, then "Hit any key to return to system"
// or "... to the menu", and waits for a key. Ending the program, the report
// is kept as the closing text, and no key is awaited when the user is not at
// the terminal (`interactive` false). Back to a menu, a key is always
// awaited, since the menu's redraw would wipe the report.
void ShowErrorReport(const RunTimeError& error, ReportEnd end,
                     bool interactive = true);
