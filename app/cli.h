// The command line's subcommands, for scripts and other tools: export,
// roll and check. They share the reader's rules, the model, the generation
// and the writers with the interactive program, never open the terminal,
// and write their results to standard output or atomically to a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"

// The exit statuses of a subcommand.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitTableFailed = 1;  // a table that cannot be read,
                                            // generated or written out
inline constexpr int kExitUsage = 2;        // a bad command line

// True for a first argument that is exactly a subcommand's name.
bool IsSubcommand(std::string_view argument);

// Runs a subcommand. arguments[0] is its name; the table's path and the
// options follow. Results go to `out`, messages ("dicewright: ...") to
// `err`; `out_is_terminal` tells that `out` is shown on a terminal, where
// even the data formats show control codes instead of sending them; a table
// named "-" is read from `in`. Returns the exit status.
int RunSubcommand(const std::vector<std::string>& arguments, ByteSink& out,
                  ByteSink& err, bool out_is_terminal, ByteSource& in);

// The lines of the program's --help that name the subcommands and their
// options.
extern const std::string kSubcommandUsage;
