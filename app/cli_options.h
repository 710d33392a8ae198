// The command line's options and usage: which options each subcommand
// takes, what they hold once read, and the usage and help it prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"
#include "table/dice_curves.h"
#include "table/passes.h"
#include "table/table_import.h"

namespace cli {

// The most sides of --die, the largest die on which every range is exact.
inline constexpr auto kLargestDieSides =
    static_cast<std::uint64_t>(kLargestDie);

// The formats of export.
enum class Format { kTxt, kHtm, kHtml, kMd, kCsv, kJson, kTin };

enum class Command { kExport, kRoll, kCheck, kBook, kPlay };

struct Subcommand {
  Command command;
  const char* name;
  const char* usage;                 // its lines after "dicewright "
  const char* about;                 // what it does
  const char* option_help;           // a row for each option it takes
  std::vector<std::string> options;  // each name, the long one first
};

// The subcommand of that name, or nullptr.
const Subcommand* FindSubcommand(std::string_view name);

// "Usage: dicewright ..." with every option of the subcommand.
std::string Usage(const Subcommand& subcommand);

// The usage, what the subcommand does, how it reads a table, and its
// options.
std::string Help(const Subcommand& subcommand);

// A table named "-" is standard input.
inline constexpr const char* kStandardInput = "-";
inline constexpr const char* kStandardInputName = "standard input";

struct UsageError {
  std::string message;
};

struct Options {
  std::vector<std::string> tables;
  std::optional<Format> format;
  std::optional<TableFormat> from;
  std::optional<std::string> output;
  std::optional<int> die;
  std::optional<CurveDice> dice;
  bool unique = false;
  bool raw = false;
  std::uint64_t count = 1;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> title;
  bool help = false;
  bool verbose = false;
};

// The options of a command line, arguments[0] being the subcommand's name.
// Throws UsageError for a command line that is not one.
Options ParseCommandLine(const Subcommand& subcommand,
                         const std::vector<std::string>& arguments);

// True when the output goes to a file rather than to standard output.
bool WritesToFile(const Options& options);

// The format to write: --format's, else the output file's by its
// extension, else txt.
Format FormatToWrite(const Options& options);

// A subcommand as it runs: its options and the streams it has.
struct Invocation {
  const Options& options;
  ByteSource& in;
  ByteSink& out;
  ByteSink& err;
  bool out_is_terminal;
};

}  // namespace cli
