// For a run without the terminal (the command line's subcommands), which
// installs no signal handlers of its own: the signals that end a process
// run the exit hooks first, so that no temporary file stays behind.
#pragma once

// SIGINT, SIGTERM, SIGHUP and SIGQUIT, unless ignored at start, run the exit
// hooks and then end the process by the same signal.
void RunExitHooksOnEndingSignals();
