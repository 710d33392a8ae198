// Running a command through the command processor, and the command line
// the program was started with.
#pragma once

#include <string>
#include <string_view>


// Runs the text as a command and waits until it ends; NOTEPAD's DOS path
// reaches the editor as the host path it names; the screen is drawn
// again afterwards and the console's cursor stays where it was. The
// command's own success is not examined. More than 124 characters, or a
// command processor that cannot be started, is run-time error 5; too
// little memory to start it is error 7.
void RunCommand(std::string_view text);

// Keeps the arguments after the program's name, joined by single blanks.
void SetCommandLine(int argc, char** argv);
// An empty command line, as before SetCommandLine.
void ResetCommandLine();

// The command line's text: leading blanks skipped, a-z made upper case,
// ending before the first CR or code 0; trailing blanks remain.
std::string CommandTail();
