// Running a command through the command processor, and the command line
// the program was started with.
#pragma once

#include <string>
#include <string_view>

// Runs the text as a command and waits until it ends; NOTEPAD's DOS path
// reaches the editor as the host path it names; the screen is drawn
// again afterwards and the console's cursor stays where it was. When the
// program cannot be started or ends with a status other than 0, a cleared
// screen says what ran and how it ended until a key is pressed, and is left
// for the caller to draw over. For the DOS command processor of COMSPEC, a
// command of more than 124 characters is run-time error 5 and nothing runs.
void RunCommand(std::string_view text);

// Keeps the arguments after the program's name, joined by single blanks.
void SetCommandLine(int argc, char** argv);
// An empty command line, as before SetCommandLine.
void ResetCommandLine();

// The command line's text: leading blanks skipped, a-z made upper case,
// ending before the first CR or code 0; trailing blanks remain.
std::string CommandTail();
