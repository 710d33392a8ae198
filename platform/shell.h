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
  // The program is the command processor itself, so a failure to start it
  // is reported to the caller. Otherwise it is the command's own program,
  // and failing to start it is the command's failure: a message on the
  // terminal and exit status 127, as a shell gives.
  bool processor = true;
};

// Reads COMSPEC, VISUAL, EDITOR, SHELL and PATH from the environment.
CommandPlan PlanCommand(const std::string& command,
                        const HostPathMapper& to_host_path);

enum class CommandStart { Started, NoMemory, Failed };

struct CommandOutcome {
  CommandStart start = CommandStart::Started;
  int exit_code = 0;  // when started: the exit status, or 128 + signal
};

// Runs the command on the terminal and waits until it ends. Ctrl-C and
// Ctrl-\ go to the command meanwhile, not to the caller. Where standard
// input or output is not a terminal, the command gets the controlling
// terminal in their place.
CommandOutcome RunCommandLine(const std::string& command,
                              const HostPathMapper& to_host_path);
