// The subcommands of the command line, each given its options and streams;
// each returns the exit status.
#pragma once

#include "app/cli_options.h"

namespace cli {

// Writes the generated table in a format, to standard output or a file.
int Export(const Invocation& run);

// Rolls on one table or several, one line a roll.
int Roll(const Invocation& run);

// Reports the table's problems, then its encoding, die and chances.
int Check(const Invocation& run);

// Writes the tables, and the tables they roll on, as one page that prints
// as a book and rolls offline.
int Book(const Invocation& run);
// The game master's screen on the whole terminal, until q.
int Play(const Invocation& run);

}  // namespace cli
