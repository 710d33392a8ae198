// Program start and the main menu.
#pragma once

// Sets the version, loads the table named by the command-line tail and runs
// the main menu; returns only by ProgramEnd or a run-time error. A failure
// of that first load reaches the caller, so that scripts see it.
void ProgramStart();
// Never returns but by ProgramEnd. A run-time error in one of its actions is
// reported, and the menu comes back with the table as it was before.
void MainMenu();
