#include "app/cli.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <set>
#include <string>

#include "app/core_model.h"
#include "app/dice_roll.h"
#include "app/table_files.h"
#include "app/table_rolls.h"
#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "table/dice_curves.h"
#include "table/die_ranges.h"
#include "table/export_formats.h"
#include "table/parser.h"
#include "table/passes.h"
#include "table/search.h"
#include "table/table_import.h"
#include "table/tin_writer.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

const char* const kSubcommandUsage =
    "       dicewright export TABLE.TIN [--format F] [-o FILE] [--die N]\n"
    "       dicewright roll TABLE.TIN [-n COUNT] [--seed S] [--die N]\n"
    "       dicewright check TABLE.TIN\n"
    "       dicewright roll TABLE.TIN... [--dice DICE] [--unique] [--raw]\n"
    "       (TABLE.TIN \"-\": standard input; --dice DICE for export and "
    "check too)\n";

namespace {

constexpr auto kLargestDieSides = static_cast<std::uint64_t>(kLargestDie);
// A table holds 201 lines of at most 32,767 characters; a file far larger
// than that is no table and is not read into memory whole.
constexpr std::size_t kLargestTableFile = std::size_t{64} << 20;
constexpr std::size_t kReadChunk = 65536;

enum class Format { kTxt, kHtm, kHtml, kMd, kCsv, kJson, kTin };

struct FormatName {
  const char* name;
  Format format;
};
constexpr FormatName kFormats[] = {
    {"txt", Format::kTxt}, {"htm", Format::kHtm}, {"html", Format::kHtml},
    {"md", Format::kMd},   {"csv", Format::kCsv}, {"json", Format::kJson},
    {"tin", Format::kTin}};
constexpr const char* kFormatList = "txt, htm, html, md, csv, json or tin";
// File extensions besides the format names.
constexpr FormatName kExtensions[] = {{"markdown", Format::kMd}};

enum class Command { kExport, kRoll, kCheck };

struct Subcommand {
  Command command;
  const char* name;
  const char* usage;
  const char* help;
  std::vector<std::string> options;  // each name, the long one first
};

const Subcommand kSubcommands[] = {
    {Command::kExport,
     "export",
     "Usage: dicewright export TABLE.TIN [--format F] [-o FILE] [--die N | "
     "--dice DICE]\n",
     "\n"
     "Writes the generated table to standard output, or to FILE, which is\n"
     "replaced only once the new file is complete.\n"
     "\n"
     "  --format F, -f F  txt or htm: the bytes of Write to .TXT and .HTM;\n"
     "                    html, md, csv or json: the full texts, in UTF-8;\n"
     "                    tin: a table-input file of the texts and shares.\n"
     "                    Without it: from FILE's extension, else txt.\n"
     "  --output FILE, -o FILE\n"
     "                    write to FILE (\"-\": standard output)\n"
     "  --die N           ranges on an N-sided die (N from 2 up), each "
     "result's\n"
     "                    width its share of N by the largest remainder;\n"
     "                    without it, the power-of-ten die of the program\n"
     "  --dice DICE       ranges on the sums of NdM (2d6, 3d6: N up to 10, M\n"
     "                    up to 100), the runs of sums that fit the shares\n"
     "                    best; or on digit dice (d66, d666, d88: one die a\n"
     "                    digit, each from 2 to 9), widths by the largest\n"
     "                    remainder, in the order 11, 12 ... 16, 21 ... 66\n"
     "  --verbose, -v     each change of MODIFY in a search that swings, not\n"
     "                    one line once it settles\n"
     "\n"
     "TABLE.TIN \"-\" reads the table from standard input. The results are\n"
     "written as they stand: \"[[2d6]]\" and \"[[gems.tin]]\" are not "
     "rolled.\n",
     {"--format", "-f", "--output", "-o", "--die", "--dice", "--from"}},
    {Command::kRoll,
     "roll",
     "Usage: dicewright roll TABLE.TIN... [-n COUNT] [--seed S] [--die N | "
     "--dice DICE]\n"
     "                       [--unique] [--raw]\n",
     "\n"
     "Rolls the table's die COUNT times and prints one line a roll: the "
     "value,\n"
     "two blanks and the result, e.g. \"37  Silver coins\". With several "
     "tables,\n"
     "each roll gives one line a table, in the order given, each starting "
     "with\n"
     "the table's title and a colon: \"Treasure: 37  Silver coins\".\n"
     "\n"
     "Dice in a result are rolled: \"[[2d6]] gold\" prints \"7 gold\". A "
     "formula\n"
     "is whole numbers and dice joined by +, - and * with parentheses; dice "
     "are\n"
     "NdM (N up to 1000, M from 2 to 1000000, d% for d100), and NdMkhK or "
     "NdMklK\n"
     "keep the K highest or lowest. \"[[gems.tin]]\" rolls on that table, "
     "found\n"
     "from the folder of the table that names it, and prints its result.\n"
     "\n"
     "  --count COUNT, -n COUNT  the number of rolls (default 1)\n"
     "  --seed S                 a whole number from 0 to "
     "18446744073709551615:\n"
     "                           the same seed gives the same rolls on every\n"
     "                           machine; without it, the system's random "
     "source\n"
     "  --die N                  roll on an N-sided die (N from 2 up)\n"
     "  --dice DICE              roll on the dice of DICE (2d6, 3d6, d66), "
     "as\n"
     "                           export lays the table on them; the line\n"
     "                           gives the dice's value\n"
     "  --unique                 each result at most once in the run\n"
     "  --raw                    results as written, brackets and all\n"
     "  --verbose, -v            each change of MODIFY in a search that "
     "swings,\n"
     "                           not one line once it settles\n"
     "\n"
     "TABLE.TIN \"-\" reads a table from standard input, once.\n",
     {"--count", "-n", "--seed", "--die", "--dice", "--unique", "--raw",
      "--from"}},
    {Command::kCheck,
     "check",
     "Usage: dicewright check TABLE.TIN [--die N | --dice DICE]\n",
     "\n"
     "Reads the table as the program does and reports every problem as\n"
     "FILE:LINE: message, then the encoding, the die and every result's range\n"
     "and chance. A dice formula in brackets that does not read, and a "
     "nested\n"
     "table that is missing or does not generate, is a problem of its line; "
     "a\n"
     "nested table's own problems are reported at its own FILE:LINE. Exit\n"
     "status 0 when the table generates and rolls, 1 when it does not.\n"
     "Results wider than their 65 columns are told in one line, where the "
     "first\n"
     "of them is.\n"
     "TABLE.TIN \"-\" reads the table from standard input.\n"
     "\n"
     "  --verbose, -v  each result wider than its columns on its own line, "
     "and\n"
     "                 each change of MODIFY in a search that swings\n",
     {"--die", "--dice", "--from"}},
};

// Every subcommand reads its table the same way.
constexpr const char* kFromHelp =
    "\n"
    "The table is a table-input file, or another tool's table by its name's\n"
    "extension: .json (a Foundry VTT roll table), .csv (a header naming\n"
    "result or text, and shares, weight or low and high), .md or .markdown\n"
    "(the first pipe table, the heading before it as the title).\n"
    "  --from F          read the table as F: json, csv, md or tin\n";

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands)
    if (name == subcommand.name) return &subcommand;
  return nullptr;
}

struct UsageError {
  std::string message;
};

// The options that take no value.
const char* const kFlags[] = {"--unique", "--raw"};

constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "standard input";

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
  bool help = false;
  bool verbose = false;
};

std::uint64_t WholeNumberOption(const std::string& name,
                                const std::string& value, std::uint64_t lowest,
                                std::uint64_t highest) {
  const auto fail = [&]() -> UsageError {
    return {name + " needs a whole number from " + std::to_string(lowest) +
            " to " + std::to_string(highest) + ", not \"" + value + "\""};
  };
  if (value.empty() || value.size() > 20 ||
      value.find_first_not_of("0123456789") != std::string::npos)
    throw fail();
  std::uint64_t number = 0;
  for (const char digit : value) {
    const auto d = static_cast<std::uint64_t>(digit - '0');
    if (number > (highest - d) / 10) throw fail();
    number = number * 10 + d;
  }
  if (number < lowest) throw fail();
  return number;
}

std::optional<Format> FormatNamed(std::string_view name) {
  for (const FormatName& format : kFormats)
    if (name == format.name) return format.format;
  return std::nullopt;
}

// The format that a file's extension names, in either case.
std::optional<Format> FormatOfFile(const std::string& path) {
  const std::string extension =
      std::filesystem::path(path).extension().string();
  if (extension.size() < 2) return std::nullopt;
  const std::string name = LowerCase(extension.substr(1));
  if (const std::optional<Format> format = FormatNamed(name)) return format;
  for (const FormatName& other : kExtensions)
    if (name == other.name) return other.format;
  return std::nullopt;
}

void SetOption(Options& options, const std::string& name,
               const std::string& value) {
  if (name == "--format" || name == "-f") {
    options.format = FormatNamed(value);
    if (!options.format)
      throw UsageError{"--format must be " + std::string(kFormatList) +
                       ", not \"" + value + "\""};
  } else if (name == "--output" || name == "-o") {
    if (value.empty()) throw UsageError{name + " needs a file name"};
    options.output = value;
  } else if (name == "--from") {
    options.from = TableFormatNamed(value);
    if (!options.from)
      throw UsageError{"--from must be " + std::string(kTableFormatList) +
                       ", not \"" + value + "\""};
  } else if (name == "--die") {
    options.die =
        static_cast<int>(WholeNumberOption(name, value, 2, kLargestDieSides));
  } else if (name == "--count" || name == "-n") {
    options.count = WholeNumberOption(name, value, 0, UINT64_MAX);
  } else if (name == "--seed") {
    options.seed = WholeNumberOption(name, value, 0, UINT64_MAX);
  } else if (name == "--dice") {
    std::string error;
    options.dice = ParseCurveDice(value, error);
    if (!options.dice) throw UsageError{error};
  } else if (name == "--unique") {
    options.unique = true;
  } else if (name == "--raw") {
    options.raw = true;
  }
}

bool IsFlag(const std::string& name) {
  return std::find(std::begin(kFlags), std::end(kFlags), name) !=
         std::end(kFlags);
}

Options ParseArguments(const Subcommand& subcommand,
                       const std::vector<std::string>& arguments) {
  Options options;
  bool only_paths = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!only_paths && argument == "--") {
      only_paths = true;
      continue;
    }
    if (!only_paths && argument.size() > 1 && argument[0] == '-') {
      std::string name = argument;
      std::optional<std::string> value;
      if (const std::size_t equals = argument.find('=');
          argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
      if ((name == "--help" || name == "-h") && !value) {
        options.help = true;
        continue;
      }
      if ((name == "--verbose" || name == "-v") && !value) {
        options.verbose = true;
        continue;
      }
      if (std::find(subcommand.options.begin(), subcommand.options.end(),
                    name) == subcommand.options.end())
        throw UsageError{"unknown option \"" + name + "\" for " +
                         subcommand.name};
      if (IsFlag(name)) {
        if (value) throw UsageError{name + " takes no value"};
        value = "";
      } else if (!value) {
        if (i + 1 == arguments.size())
          throw UsageError{name + " needs a value"};
        value = arguments[++i];
      }
      SetOption(options, name, *value);
      continue;
    }
    if (argument.empty()) throw UsageError{"the table's path is empty"};
    if (!options.tables.empty() && subcommand.command != Command::kRoll)
      throw UsageError{"one table at a time: \"" + argument +
                       "\" is one too many"};
    if (argument == kStandardInput &&
        std::count(options.tables.begin(), options.tables.end(), argument))
      throw UsageError{"standard input (\"-\") is read once a command"};
    options.tables.push_back(argument);
  }
  if (options.tables.empty() && !options.help)
    throw UsageError{"no table named"};
  if (options.die && options.dice)
    throw UsageError{"--die and --dice each name the die; give one of them"};
  return options;
}

// ---- Messages

// A problem where editors find it, "FILE:LINE: message". The path and the
// message (which may quote a result) are shown, never acted on.
std::string Located(const std::string& path, const TableProblem& problem) {
  return VisibleText(
      path + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") +
      ": " + problem.message);
}

std::string Number(float value) { return TrimLeft(NumberText(value)); }

// ---- Reading the table

struct FileBytes {
  std::string bytes;
  std::string error;  // "" when read
};

FileBytes ReadHostFile(const std::string& path) {
  FileBytes file;
  const hostfs::Opened opened = hostfs::OpenForReading(path);
  if (opened.error != kOk) {
    file.error = ErrorMessage(opened.error);
    return file;
  }
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const hostfs::ReadResult read =
        hostfs::ReadSome(opened.handle, chunk.data(), chunk.size());
    if (read.error != kOk) {
      file.error = ErrorMessage(read.error);
      break;
    }
    if (read.count == 0) break;
    file.bytes.append(chunk, 0, read.count);
    if (file.bytes.size() > kLargestTableFile) {
      file.error = "larger than 64 MiB, which no table is";
      break;
    }
  }
  hostfs::CloseFile(opened.handle);
  return file;
}

FileBytes ReadStream(std::istream& in) {
  FileBytes file;
  std::string chunk(kReadChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    file.bytes.append(chunk, 0, static_cast<std::size_t>(in.gcount()));
    if (file.bytes.size() > kLargestTableFile) {
      file.error = "larger than 64 MiB, which no table is";
      return file;
    }
  }
  if (in.bad()) file.error = "the read failed";
  return file;
}

// ---- The ranges

struct Ranges {
  bool made = false;
  int die = 0;
  std::vector<DieRange> ranges;
  std::vector<TableProblem> problems;
};

std::vector<float> SharesOf(const SourceTable& table) {
  std::vector<float> shares;
  for (const SourceEntry& entry : table.entries) shares.push_back(entry.shares);
  return shares;
}

TableProblem TooRare(const SourceTable& table, float total_shares) {
  const auto rarest =
      std::min_element(table.entries.begin(), table.entries.end(),
                       [](const SourceEntry& a, const SourceEntry& b) {
                         return a.shares < b.shares;
                       });
  const int number = static_cast<int>(rarest - table.entries.begin()) + 1;
  return {rarest->line,
          EntryName(number, *rarest) + " is too rare: " +
              ShareText(rarest->shares) + " of " + ShareText(total_shares) +
              " shares needs a die above d" + std::to_string(kLargestDieSides) +
              ", the largest on which every range is exact",
          true};
}

// The search of the interactive generation. A search that swings is told on
// `err` in one line once it settles, or with `verbose` by each change of
// MODIFY as it is made. The model gets the ranges, for the writers' own
// forms.
Ranges SearchForRanges(const SourceTable& table, const std::string& table_path,
                       bool verbose, std::ostream& err) {
  const std::string path = VisibleText(table_path);
  Ranges ranges;
  int changes = 0;
  float lowest = kStartModify;
  float highest = kStartModify;
  const auto report = [&](const ModifyChange& change) {
    lowest = std::min(lowest, change.modify);
    highest = std::max(highest, change.modify);
    if (!verbose) {
      ++changes;
      return;
    }
    if (changes++ == 0)
      err << "dicewright: " << path
          << ": the search for the ranges came back to a state it had been in; "
             "MODIFY is "
             "changed as the keys + and - change it\n";
    err << "dicewright: " << path << ": after pass " << change.pass << " (TOP "
        << Number(change.top) << ", BIAS " << Number(change.bias) << ") "
        << change.key << " makes MODIFY " << Number(change.modify) << "\n";
  };
  const std::vector<float> shares = SharesOf(table);
  Totals totals;
  try {
    totals = TotalsOf(shares);
    ChooseDie(totals);
    const SearchResult result = SearchRanges(shares, totals, report);
    if (!result.settled) {
      ranges.problems.push_back(
          {0,
           "the search for the ranges does not settle; it gave up after " +
               std::to_string(result.passes) + " passes with MODIFY from " +
               Number(lowest) + " to " + Number(highest) +
               ": change some share values",
           true});
      return ranges;
    }
    if (changes > 0 && verbose)
      err << "dicewright: " << path << ": the ranges settled after "
          << result.passes << " passes with MODIFY " << Number(result.modify)
          << "\n";
    else if (changes > 0)
      err << "dicewright: " << path
          << ": the search for the ranges swung; it settled after "
          << result.passes << " passes with MODIFY " << Number(result.modify)
          << ", changed " << changes << (changes == 1 ? " time" : " times")
          << " as the keys + and - change it (--verbose gives every step)\n";
    SetGeneratedModel(totals, result.bias, result.ranges);
    ranges.ranges = WholeRanges(result.ranges);
  } catch (const RunTimeError& error) {
    // Every share is above 0, so the one overflow left is the total's.
    ranges.problems.push_back(
        error.number() == kTooRareError ? TooRare(table, totals.totalShares)
        : error.number() == kOverflow
            ? TableProblem{0,
                           "the shares add up to more than the program's "
                           "numbers hold "
                           "(Overflow)",
                           true}
            : TableProblem{0, ErrorMessage(error.number()), true});
    return ranges;
  }
  ranges.die = WholeNumber(totals.die);
  ranges.made = true;
  return ranges;
}

// The ranges on the values of --dice: the best-fitting runs of sums, or
// the digit values by the largest remainder. The model's die is the
// highest value.
Ranges CurveRanges(const SourceTable& table, const CurveDice& dice) {
  Ranges ranges;
  const std::vector<int> values = CurveValues(dice);
  const std::size_t results = table.entries.size();
  if (values.size() < results) {
    ranges.problems.push_back(
        {0,
         "--dice " + dice.formula + " has " + std::to_string(values.size()) +
             " values, fewer than the " + std::to_string(results) +
             " results of the table; each result needs at least one",
         true});
    return ranges;
  }
  const std::vector<float> shares = SharesOf(table);
  const std::vector<int> widths =
      dice.kind == CurveDice::Kind::kSum
          ? BestFitRuns(CurveCounts(dice), shares)
          : LargestRemainderWidths(shares, static_cast<int>(values.size()));
  std::size_t start = 0;
  for (const int width : widths) {
    const std::size_t end = start + static_cast<std::size_t>(width);
    ranges.ranges.push_back({values[start], values[end - 1]});
    start = end;
  }
  ranges.die = values.back();
  SetModelDieRanges(ranges.die, ranges.ranges);
  ranges.made = true;
  return ranges;
}

// Fills the model and gives it its ranges: on the die of --die, the dice of
// --dice, or by the search. Pre: table.Loads().
Ranges MakeRanges(const SourceTable& table, const Options& options,
                  const std::string& path, std::ostream& err) {
  FillModel(table);
  if (options.dice) return CurveRanges(table, *options.dice);
  if (!options.die) return SearchForRanges(table, path, options.verbose, err);
  Ranges ranges;
  const std::size_t results = table.entries.size();
  if (static_cast<std::size_t>(*options.die) < results) {
    ranges.problems.push_back(
        {0,
         "--die " + std::to_string(*options.die) + " is smaller than the " +
             std::to_string(results) +
             " results of the table; each result needs at least one value",
         true});
    return ranges;
  }
  ranges.ranges =
      LaidEndToEnd(LargestRemainderWidths(SharesOf(table), *options.die));
  SetModelDieRanges(*options.die, ranges.ranges);
  ranges.die = *options.die;
  ranges.made = true;
  return ranges;
}

// A virtual tabletop sums dice; digit dice are each die times its place.
std::string TabletopFormula(const CurveDice& dice) {
  if (dice.kind == CurveDice::Kind::kSum) return dice.formula;
  std::string formula;
  for (std::size_t i = 0; i < dice.digits.size(); ++i) {
    if (i > 0) formula += "+";
    formula += "1d" + std::to_string(dice.digits[i]);
    const std::size_t place = dice.digits.size() - 1 - i;
    if (place > 0) formula += "*1" + std::string(place, '0');
  }
  return formula;
}

ExportTable TableToExport(const SourceTable& table, const Ranges& ranges,
                          const std::optional<CurveDice>& dice) {
  ExportTable exported;
  exported.title = table.title;
  exported.die = ranges.die;
  for (std::size_t i = 0; i < ranges.ranges.size(); ++i)
    exported.rows.push_back({ranges.ranges[i],
                             table.entries[i].result,
                             table.entries[i].shares,
                             {},
                             0});
  if (!dice) return exported;
  exported.dice_name = dice->formula;
  exported.dice_formula = TabletopFormula(*dice);
  const std::vector<int> values = CurveValues(*dice);
  const std::vector<Count> counts = CurveCounts(*dice);
  const Count throws = CurveThrows(*dice);
  std::size_t position = 0;
  for (ExportRow& row : exported.rows) {
    Count chance = 0;
    for (; position < values.size() && values[position] <= row.range.high;
         ++position) {
      chance += counts[position];
      ++row.weight;
    }
    row.chance = ExactChanceText(chance, throws);
  }
  return exported;
}

// An untitled table is called by its file's name without the extension
// ("Tavern Names" for "Tavern Names.tin"), shown as a terminal shows it so
// that any name is valid text; standard input has no name to give.
std::string NameOfTableFile(const std::string& path) {
  if (path == kStandardInput) return "Untitled table";
  return VisibleText(std::filesystem::path(path).stem().string());
}

std::string EncodingName(const SourceTable& table) {
  std::string name = table.ascii                         ? "ASCII"
                     : table.encoding == Encoding::kUtf8 ? "UTF-8"
                                                         : "code page 437";
  if (table.byte_order_mark) name += ", byte-order mark dropped";
  return name;
}

// ---- The subcommands

// A table named on the command line, read and given its ranges.
struct Prepared {
  std::string path;       // as messages name it
  std::string host_path;  // "" for standard input
  std::string directory;  // its host folder, "" for the working directory
  SourceTable source;
  ExportTable table;
};

class Run {
 public:
  Run(const Options& options, std::istream& in, std::ostream& out,
      std::ostream& err, bool out_is_terminal)
      : options_(options),
        in_(in),
        out_(out),
        err_(err),
        out_is_terminal_(out_is_terminal) {}

  int Export() {
    std::optional<Prepared> prepared = Prepare(options_.tables.front());
    if (!prepared) return kExitTableFailed;
    const ExportTable& table = prepared->table;
    std::string bytes;
    switch (FormatToWrite()) {
      case Format::kTxt:
        bytes = TextFileBytes();
        // A terminal shows the file's text: the bytes of a code page 437
        // table as their letters.
        if (ToTerminal()) bytes = DecodeText(bytes, prepared->source.encoding);
        break;
      case Format::kHtm:
        bytes = HtmlFileBytes();
        break;
      case Format::kHtml:
        bytes = HtmlPage(table);
        break;
      case Format::kMd:
        bytes = MarkdownTable(table);
        break;
      case Format::kCsv:
        bytes = CsvTable(table);
        break;
      case Format::kJson:
        bytes = FoundryJson(table);
        break;
      case Format::kTin:
        if (!TableInputBytes(*prepared, bytes)) return kExitTableFailed;
        break;
    }
    // txt, htm and csv are data and keep a table's bytes in a file or a
    // pipe; the other formats show every control code themselves.
    if (ToTerminal()) bytes = VisibleLines(bytes);
    return WriteResult(bytes);
  }

  int Roll() {
    std::vector<Prepared> prepared;
    for (const std::string& path : options_.tables) {
      std::optional<Prepared> table = Prepare(path);
      if (!table) return kExitTableFailed;
      prepared.push_back(std::move(*table));
    }
    DieRoller roller(options_.seed ? *options_.seed : RandomSeed());
    if (prepared.size() == 1 && !options_.dice && !options_.unique &&
        (options_.raw || !HasBrackets(prepared.front().source))) {
      ExportTable table = prepared.front().table;
      for (ExportRow& row : table.rows) row.text = VisibleText(row.text);
      WriteRolls(roller, table, options_.count, out_);
      return Flushed() ? kExitSuccess : kExitTableFailed;
    }
    TableSet set = Nesting();
    std::vector<std::size_t> numbers;
    std::vector<std::string> problems;
    for (const Prepared& table : prepared) {
      if (options_.unique && options_.count > table.table.rows.size()) {
        err_ << "dicewright: " << VisibleText(table.path)
             << ": --unique draws each of its " << table.table.rows.size()
             << " results at most once, not " << options_.count << " times\n";
        return kExitTableFailed;
      }
      std::optional<std::size_t> number = AddToSet(set, table, problems);
      for (const std::string& problem : problems)
        err_ << "dicewright: " << VisibleText(problem) << "\n";
      problems.clear();
      if (!number) return kExitTableFailed;
      numbers.push_back(*number);
    }
    std::vector<ResultDraws> draws;
    for (const std::size_t number : numbers)
      draws.emplace_back(set[number], options_.unique);
    const bool titled = numbers.size() > 1;
    std::string lines;
    for (std::uint64_t roll = 0; roll < options_.count; ++roll) {
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const RolledTable& table = set[numbers[i]];
        const ResultDraws::Draw draw = draws[i].Next(roller);
        if (titled) lines += VisibleText(table.table.title) + ": ";
        lines += std::to_string(draw.value) + "  ";
        lines += VisibleText(options_.raw
                                 ? table.table.rows[draw.row].text
                                 : set.Rolled(numbers[i], draw.row, roller));
        lines += '\n';
      }
      if (lines.size() >= kReadChunk) {
        out_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
        if (!out_) break;
      }
    }
    out_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return Flushed() ? kExitSuccess : kExitTableFailed;
  }

  int Check() {
    const std::string& path = options_.tables.front();
    const std::optional<SourceTable> read = Read(path);
    if (!read) return kExitTableFailed;
    Prepared prepared;
    prepared.path = Shown(path);
    prepared.host_path = path == kStandardInput ? "" : path;
    prepared.directory = Directory(path);
    prepared.source = *read;
    const SourceTable& table = prepared.source;
    WriteProblems(prepared.path, table);
    Ranges ranges;
    if (table.Loads()) {
      ranges = MakeRanges(table, options_, prepared.path, err_);
      for (const TableProblem& problem : ranges.problems)
        out_ << Located(prepared.path, problem) << "\n";
    }
    bool rolls = ranges.made;
    ExportTable exported;
    if (ranges.made) {
      exported = TableToExport(table, ranges, options_.dice);
      prepared.table = exported;
      TableSet set = Nesting();
      std::vector<std::string> problems;
      rolls = AddToSet(set, prepared, problems).has_value();
      for (const std::string& problem : problems)
        out_ << VisibleText(problem) << "\n";
    }
    out_ << "encoding: " << EncodingName(table) << "\n"
         << "title: " << VisibleText(table.title) << "\n"
         << "results: " << table.entries.size() << "\n";
    if (!ranges.made) {
      out_ << "die: none, the table does not generate\n";
      Flushed();
      return kExitTableFailed;
    }
    WriteChances(exported);
    return Flushed() && rolls ? kExitSuccess : kExitTableFailed;
  }

 private:
  static std::string Shown(const std::string& path) {
    return path == kStandardInput ? kStandardInputName : path;
  }
  // Nested tables of standard input are found from the working directory.
  static std::string Directory(const std::string& path) {
    return path == kStandardInput
               ? std::string()
               : std::filesystem::path(path).parent_path().string();
  }

  static bool HasBrackets(const SourceTable& table) {
    return std::any_of(table.entries.begin(), table.entries.end(),
                       [](const SourceEntry& entry) {
                         return entry.result.find("[[") != std::string::npos;
                       });
  }

  std::optional<SourceTable> Read(const std::string& path) {
    const FileBytes file =
        path == kStandardInput ? ReadStream(in_) : ReadHostFile(path);
    if (!file.error.empty()) {
      err_ << "dicewright: " << VisibleText(Shown(path)) << ": " << file.error
           << "\n";
      return std::nullopt;
    }
    return ReadTableAs(options_.from ? *options_.from : TableFormatOfPath(path),
                       file.bytes, Shown(path));
  }

  // Every problem on its line. The results wider than their columns are
  // noted each on its line with --verbose, else in one line where the
  // first of them is: a table from elsewhere may have dozens.
  void WriteProblems(const std::string& path, const SourceTable& table) {
    std::set<int> wide_lines;
    for (const SourceEntry& entry : table.entries)
      if (TextWidth(entry.result) > kResultWidth) wide_lines.insert(entry.line);
    const bool summed = !options_.verbose && wide_lines.size() > 1;
    const auto is_wide_note = [&](const TableProblem& problem) {
      return !problem.fatal && wide_lines.count(problem.line) > 0 &&
             problem.message.find(" columns wide; ") != std::string::npos;
    };
    bool summary_written = false;
    for (const TableProblem& problem : table.problems) {
      if (!summed || !is_wide_note(problem)) {
        out_ << Located(path, problem) << "\n";
        continue;
      }
      if (summary_written) continue;
      summary_written = true;
      const std::string width = std::to_string(kResultWidth);
      out_ << Located(path,
                      {problem.line,
                       std::to_string(wide_lines.size()) + " of " +
                           std::to_string(table.entries.size()) +
                           " results are wider than " + width +
                           " columns, the first on this line; the screen, "
                           "txt and htm show their first " +
                           width +
                           ", the other formats all of them (--verbose "
                           "lists each)",
                       false})
           << "\n";
    }
  }

  // The table read and its ranges made; otherwise every fatal problem is
  // reported.
  std::optional<Prepared> Prepare(const std::string& path) {
    std::optional<SourceTable> table = Read(path);
    if (!table) return std::nullopt;
    Prepared prepared;
    prepared.path = Shown(path);
    prepared.host_path = path == kStandardInput ? "" : path;
    prepared.directory = Directory(path);
    prepared.source = std::move(*table);
    if (!prepared.source.Loads()) {
      ReportFatal(prepared.path, prepared.source.problems);
      return std::nullopt;
    }
    const Ranges ranges =
        MakeRanges(prepared.source, options_, prepared.path, err_);
    ReportFatal(prepared.path, ranges.problems);
    if (!ranges.made) return std::nullopt;
    prepared.table = TableToExport(prepared.source, ranges, options_.dice);
    prepared.table.untitled_name = NameOfTableFile(path);
    return prepared;
  }

  // The table as a table-input file, or false when a text cannot be one
  // of its lines (reported, naming it).
  bool TableInputBytes(const Prepared& prepared, std::string& bytes) {
    TableInputText file = TableInputFile(prepared.table);
    if (!file.refusal.empty()) {
      const TableProblem problem =
          file.refused_row
              ? TableProblem{prepared.source.entries[*file.refused_row].line,
                             EntryName(
                                 static_cast<int>(*file.refused_row) + 1,
                                 prepared.source.entries[*file.refused_row]) +
                                 " " + file.refusal + "; nothing was written",
                             true}
              : TableProblem{
                    0, "the title " + file.refusal + "; nothing was written",
                    true};
      err_ << "dicewright: " << Located(prepared.path, problem) << "\n";
      return false;
    }
    if (file.wide_results > 0)
      err_ << "dicewright: " << VisibleText(prepared.path) << ": "
           << (file.wide_results == 1
                   ? std::string("1 result is")
                   : std::to_string(file.wide_results) + " results are")
           << " wider than " << kResultWidth
           << " columns; the file keeps them whole, and the interactive "
              "program shows their first "
           << kResultWidth << "\n";
    bytes = std::move(file.bytes);
    return true;
  }

  // The tables that results roll on, each on its own die by the search.
  TableSet Nesting() {
    const auto read = [](const std::string& host_path, SourceTable& table,
                         std::string& error) {
      const FileBytes file = ReadHostFile(host_path);
      error = file.error;
      if (!error.empty()) return false;
      table = ReadTableAs(TableFormatOfPath(host_path), file.bytes, host_path);
      return true;
    };
    const auto generate = [this](const SourceTable& table,
                                 const std::string& path, ExportTable& ranges,
                                 std::vector<std::string>& problems) {
      const Ranges made = MakeRanges(table, Options{}, path, err_);
      for (const TableProblem& problem : made.problems)
        problems.push_back(Located(path, problem));
      if (made.made) ranges = TableToExport(table, made, std::nullopt);
      return made.made;
    };
    return TableSet(read, generate);
  }

  std::optional<std::size_t> AddToSet(TableSet& set, const Prepared& prepared,
                                      std::vector<std::string>& problems) {
    RolledTable table;
    table.path = prepared.path;
    table.table = prepared.table;
    table.dice = options_.dice;
    for (const ExportRow& row : table.table.rows)
      table.widths.push_back(row.weight > 0 ? row.weight : row.range.Width());
    return set.Add(std::move(table), prepared.source, prepared.host_path,
                   prepared.directory, problems);
  }

  void ReportFatal(const std::string& path,
                   const std::vector<TableProblem>& problems) {
    for (const TableProblem& problem : problems)
      if (problem.fatal)
        err_ << "dicewright: " << Located(path, problem) << "\n";
  }

  bool ToTerminal() const {
    return out_is_terminal_ && (!options_.output || *options_.output == "-");
  }

  Format FormatToWrite() const {
    if (options_.format) return *options_.format;
    // The extension was checked with the command line.
    if (options_.output && *options_.output != "-")
      return *FormatOfFile(*options_.output);
    return Format::kTxt;
  }

  int WriteResult(const std::string& bytes) {
    if (!options_.output || *options_.output == "-") {
      out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return Flushed() ? kExitSuccess : kExitTableFailed;
    }
    const std::string& file = *options_.output;
    // A temporary file beside the target holds the text until it is
    // complete; a signal on the way removes it.
    RunExitHooksOnEndingSignals();
    const hostfs::Target target = hostfs::HostTarget(file);
    hostfs::Replacement replacement;
    int error = target.error;
    if (error == kOk) error = replacement.Begin(target);
    if (error == kOk) error = replacement.Write(bytes);
    if (error == kOk) error = replacement.Commit();
    replacement.Abandon();
    if (error == kOk) return kExitSuccess;
    err_ << "dicewright: " << VisibleText(file) << ": " << ErrorMessage(error);
    if (replacement.replaced())
      err_ << "; the file is written, but a crash may yet lose it";
    else
      err_ << (target.exists ? "; the file keeps its old contents"
                             : "; nothing was written");
    if (!replacement.left_behind().empty())
      err_ << "; the temporary file " << VisibleText(replacement.left_behind())
           << " could not be removed";
    err_ << "\n";
    return kExitTableFailed;
  }

  bool Flushed() {
    out_.flush();
    if (out_) return true;
    err_ << "dicewright: standard output: the write failed\n";
    return false;
  }

  void WriteChances(const ExportTable& table) {
    if (table.dice_name.empty())
      out_ << "die: d" << table.die << "\n";
    else
      out_ << "dice: " << table.dice_name << "\n";
    const auto chance = [&](const ExportRow& row) {
      return (row.chance.empty() ? ChanceText(row.range.Width(), table.die)
                                 : row.chance) +
             "%";
    };
    std::size_t range_width = 0;
    std::size_t chance_width = 0;
    for (const ExportRow& row : table.rows) {
      range_width = std::max(range_width, RangeLabel(row.range).size());
      chance_width = std::max(chance_width, chance(row).size());
    }
    for (const ExportRow& row : table.rows) {
      const std::string range = RangeLabel(row.range);
      const std::string text = chance(row);
      out_ << std::string(range_width - range.size(), ' ') << range << "  "
           << std::string(chance_width - text.size(), ' ') << text << "  "
           << VisibleText(row.text) << "\n";
    }
  }

  const Options& options_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool out_is_terminal_;
};

}  // namespace

bool IsSubcommand(std::string_view argument) {
  return FindSubcommand(argument) != nullptr;
}

int RunSubcommand(const std::vector<std::string>& arguments, std::ostream& out,
                  std::ostream& err, bool out_is_terminal, std::istream& in) {
  const Subcommand& subcommand = *FindSubcommand(arguments.at(0));
  Options options;
  try {
    options = ParseArguments(subcommand, arguments);
    if (!options.help && !options.format && options.output &&
        *options.output != "-" && !FormatOfFile(*options.output))
      throw UsageError{"the name \"" + *options.output +
                       "\" does not tell the format; give --format (" +
                       kFormatList + ")"};
    std::error_code ignored;
    if (options.output && std::filesystem::equivalent(options.tables.front(),
                                                      *options.output, ignored))
      throw UsageError{"\"" + *options.output +
                       "\" is the table itself; export to another file"};
  } catch (const UsageError& error) {
    err << "dicewright: " << VisibleText(error.message) << "\n"
        << subcommand.usage << "Try \"dicewright " << subcommand.name
        << " --help\".\n";
    return kExitUsage;
  }
  if (options.help) {
    out << subcommand.usage << subcommand.help << kFromHelp;
    out.flush();
    if (out) return kExitSuccess;
    err << "dicewright: standard output: the write failed\n";
    return kExitTableFailed;
  }
  Run run(options, in, out, err, out_is_terminal);
  switch (subcommand.command) {
    case Command::kExport:
      return run.Export();
    case Command::kRoll:
      return run.Roll();
    case Command::kCheck:
      break;
  }
  return run.Check();
}
