/*
 * Takes a subcommand from its name to its exit status: the name finds its entry, the entry guides
 * the parsing, and the parsed options travel with the sinks and the source in one Invocation to
 * the function that does the work.
 */
#include "app/cli.h"

#include "app/cli_options.h"
#include "app/cli_output.h"
#include "app/cli_subcommands.h"
#include "table/export_formats.h"

bool IsSubcommand(std::string_view argument) {
  return cli::FindSubcommand(argument) != nullptr;
}

int RunSubcommand(const std::vector<std::string>& arguments, ByteSink& out,
                  ByteSink& err, bool out_is_terminal, ByteSource& in) {
  // FindSubcommand gives null for an unknown name, so IsSubcommand must have accepted arguments[0]
  // before this call; an empty list throws at at(0).
  const cli::Subcommand& subcommand = *cli::FindSubcommand(arguments.at(0));
  cli::Options options;
  try {
    options = cli::ParseCommandLine(subcommand, arguments);
  } catch (const cli::UsageError& error) {
    err << "dicewright: " << VisibleText(error.message) << "\n"
        << cli::Usage(subcommand) << "Try \"dicewright " << subcommand.name
        << " --help\".\n";
    return kExitUsage;
  }
  const cli::Invocation run{options, in, out, err, out_is_terminal};
  if (options.help) {
    out << cli::Help(subcommand);
    return cli::Flushed(run) ? kExitSuccess : kExitTableFailed;
  }
  switch (subcommand.command) {
    case cli::Command::kExport:
      return cli::Export(run);
    case cli::Command::kRoll:
      return cli::Roll(run);
    case cli::Command::kBook:
      return cli::Book(run);
    case cli::Command::kPlay:
      return cli::Play(run);
    case cli::Command::kCheck:
      break;
  }
  return cli::Check(run);
}
