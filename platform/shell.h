// The host side of running a command line: the program named by COMSPEC
// with "/C" and the command, or, without COMSPEC, a small processor of our
// own: NOTEPAD opens the user's editor, SORT the host's sort, an empty
// command an interactive shell, and anything else goes to /bin/sh -c.
// No shell ever stands between a path and the program that gets it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Maps a DOS path to the host path of the same file.
using HostPathMapper = std::function<std::string(const std::string&)>;

// The program and its arguments that run a command line.
struct CommandPlan {
  std::vector<std::string> argv;
  // The command goes to the DOS command processor named by COMSPEC, which
  // takes a command line of at most 124 characters; the host's own programs
  // take any length.
  bool dos_processor = false;
};

// Reads COMSPEC, VISUAL, EDITOR, SHELL and PATH from the environment.
CommandPlan PlanCommand(const std::string& command,
                        const HostPathMapper& to_host_path);

struct CommandOutcome {
  // Why the program could not be started; "" when it was.
  std::string start_failure;
  int exit_code = 0;  // when started: the exit status, or 128 + signal
};

// Runs the plan's program on the terminal and waits until it ends. Ctrl-C
// and Ctrl-\ go to the program meanwhile, not to the caller. Where standard
// input or output is not a terminal, the program gets the controlling
// terminal in their place.
CommandOutcome RunPlannedCommand(const CommandPlan& plan);

// The program and its arguments as a line a shell would run: a word that
// holds anything but letters, digits and @%_+=:,./- stands in single quotes.
std::string CommandText(const std::vector<std::string>& argv);
