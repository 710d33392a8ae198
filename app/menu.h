// Program start and the main menu.
#pragma once

// Sets the version, loads the table named by the command-line tail and runs
// the main menu; returns only by ProgramEnd or a run-time error.
void ProgramStart();
void MainMenu();
