#include "app/cli.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/core_model.h"
#include "app/dice_roll.h"
#include "app/table_files.h"
#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "table/die_ranges.h"
#include "table/export_formats.h"
#include "table/parser.h"
#include "table/passes.h"
#include "table/search.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

const char* const kSubcommandUsage =
    "       dicewright export TABLE.TIN [--format F] [-o FILE] [--die N]\n"
    "       dicewright roll TABLE.TIN [-n COUNT] [--seed S] [--die N]\n"
    "       dicewright check TABLE.TIN\n";

namespace {

constexpr auto kLargestDieSides = static_cast<std::uint64_t>(kLargestDie);
// A table holds 201 lines of at most 32,767 characters; a file far larger
// than that is no table and is not read into memory whole.
constexpr std::size_t kLargestTableFile = std::size_t{64} << 20;
constexpr std::size_t kReadChunk = 65536;

enum class Format { kTxt, kHtm, kHtml, kMd, kCsv, kJson };

struct FormatName {
  const char* name;
  Format format;
};
constexpr FormatName kFormats[] = {
    {"txt", Format::kTxt}, {"htm", Format::kHtm}, {"html", Format::kHtml},
    {"md", Format::kMd},   {"csv", Format::kCsv}, {"json", Format::kJson}};
constexpr const char* kFormatList = "txt, htm, html, md, csv or json";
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
     "Usage: dicewright export TABLE.TIN [--format F] [-o FILE] [--die N]\n",
     "\n"
     "Writes the generated table to standard output, or to FILE, which is\n"
     "replaced only once the new file is complete.\n"
     "\n"
     "  --format F, -f F  txt or htm: the bytes of Write to .TXT and .HTM;\n"
     "                    html, md, csv or json: the full texts, in UTF-8.\n"
     "                    Without it: from FILE's extension, else txt.\n"
     "  --output FILE, -o FILE\n"
     "                    write to FILE (\"-\": standard output)\n"
     "  --die N           ranges on an N-sided die (N from 2 up), each "
     "result's\n"
     "                    width its share of N by the largest remainder;\n"
     "                    without it, the power-of-ten die of the program\n",
     {"--format", "-f", "--output", "-o", "--die"}},
    {Command::kRoll,
     "roll",
     "Usage: dicewright roll TABLE.TIN [-n COUNT] [--seed S] [--die N]\n",
     "\n"
     "Rolls the table's die COUNT times and prints one line a roll: the "
     "value,\n"
     "two blanks and the result, e.g. \"37  Silver coins\".\n"
     "\n"
     "  --count COUNT, -n COUNT  the number of rolls (default 1)\n"
     "  --seed S                 a whole number from 0 to "
     "18446744073709551615:\n"
     "                           the same seed gives the same rolls on every\n"
     "                           machine; without it, the system's random "
     "source\n"
     "  --die N                  roll on an N-sided die (N from 2 up)\n",
     {"--count", "-n", "--seed", "--die"}},
    {Command::kCheck,
     "check",
     "Usage: dicewright check TABLE.TIN\n",
     "\n"
     "Reads the table as the program does and reports every problem as\n"
     "FILE:LINE: message, then the encoding, the die and every result's range\n"
     "and chance. Exit status 0 when the table generates, 1 when it does "
     "not.\n",
     {}},
};

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands)
    if (name == subcommand.name) return &subcommand;
  return nullptr;
}

struct UsageError {
  std::string message;
};

struct Options {
  std::string table;
  std::optional<Format> format;
  std::optional<std::string> output;
  std::optional<int> die;
  std::uint64_t count = 1;
  std::optional<std::uint64_t> seed;
  bool help = false;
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
  } else if (name == "--die") {
    options.die =
        static_cast<int>(WholeNumberOption(name, value, 2, kLargestDieSides));
  } else if (name == "--count" || name == "-n") {
    options.count = WholeNumberOption(name, value, 0, UINT64_MAX);
  } else if (name == "--seed") {
    options.seed = WholeNumberOption(name, value, 0, UINT64_MAX);
  }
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
      if (std::find(subcommand.options.begin(), subcommand.options.end(),
                    name) == subcommand.options.end())
        throw UsageError{"unknown option \"" + name + "\" for " +
                         subcommand.name};
      if (!value) {
        if (i + 1 == arguments.size())
          throw UsageError{name + " needs a value"};
        value = arguments[++i];
      }
      SetOption(options, name, *value);
      continue;
    }
    if (argument.empty()) throw UsageError{"the table's path is empty"};
    if (!options.table.empty())
      throw UsageError{"one table at a time: \"" + argument +
                       "\" is one too many"};
    options.table = argument;
  }
  if (options.table.empty() && !options.help)
    throw UsageError{"no table named"};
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

// The search of the interactive generation; each change of MODIFY is
// reported on `err` as it is made. The model gets the ranges, for the
// writers' own forms.
Ranges SearchForRanges(const SourceTable& table, const std::string& table_path,
                       std::ostream& err) {
  const std::string path = VisibleText(table_path);
  Ranges ranges;
  int changes = 0;
  float lowest = kStartModify;
  float highest = kStartModify;
  const auto report = [&](const ModifyChange& change) {
    if (changes++ == 0)
      err << "dicewright: " << path
          << ": the search for the ranges came back to a state it had been in; "
             "MODIFY is "
             "changed as the keys + and - change it\n";
    err << "dicewright: " << path << ": after pass " << change.pass << " (TOP "
        << Number(change.top) << ", BIAS " << Number(change.bias) << ") "
        << change.key << " makes MODIFY " << Number(change.modify) << "\n";
    lowest = std::min(lowest, change.modify);
    highest = std::max(highest, change.modify);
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
    if (changes > 0)
      err << "dicewright: " << path << ": the ranges settled after "
          << result.passes << " passes with MODIFY " << Number(result.modify)
          << "\n";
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

// Fills the model and gives it its ranges: on the die of --die, or by the
// search. Pre: table.Loads().
Ranges MakeRanges(const SourceTable& table, const Options& options,
                  const std::string& path, std::ostream& err) {
  FillModel(table);
  if (!options.die) return SearchForRanges(table, path, err);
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

ExportTable TableToExport(const SourceTable& table, const Ranges& ranges) {
  ExportTable exported;
  exported.title = table.title;
  exported.die = ranges.die;
  for (std::size_t i = 0; i < ranges.ranges.size(); ++i)
    exported.rows.push_back(
        {ranges.ranges[i], table.entries[i].result, table.entries[i].shares});
  return exported;
}

std::string EncodingName(const SourceTable& table) {
  std::string name = table.ascii                         ? "ASCII"
                     : table.encoding == Encoding::kUtf8 ? "UTF-8"
                                                         : "code page 437";
  if (table.byte_order_mark) name += ", byte-order mark dropped";
  return name;
}

// ---- The subcommands

class Run {
 public:
  Run(const Options& options, std::ostream& out, std::ostream& err,
      bool out_is_terminal)
      : options_(options),
        out_(out),
        err_(err),
        out_is_terminal_(out_is_terminal) {}

  int Export() {
    if (!Prepare()) return kExitTableFailed;
    const ExportTable table = TableToExport(table_, ranges_);
    std::string bytes;
    switch (FormatToWrite()) {
      case Format::kTxt:
        bytes = TextFileBytes();
        // A terminal shows the file's text: the bytes of a code page 437
        // table as their letters.
        if (ToTerminal()) bytes = DecodeText(bytes, table_.encoding);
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
    }
    // txt, htm and csv are data and keep a table's bytes in a file or a
    // pipe; the other formats show every control code themselves.
    if (ToTerminal()) bytes = VisibleLines(bytes);
    return WriteResult(bytes);
  }

  int Roll() {
    if (!Prepare()) return kExitTableFailed;
    ExportTable table = TableToExport(table_, ranges_);
    for (ExportRow& row : table.rows) row.text = VisibleText(row.text);
    DieRoller roller(options_.seed ? *options_.seed : RandomSeed());
    WriteRolls(roller, table, options_.count, out_);
    return Flushed() ? kExitSuccess : kExitTableFailed;
  }

  int Check() {
    const std::optional<SourceTable> table = Read();
    if (!table) return kExitTableFailed;
    table_ = *table;
    for (const TableProblem& problem : table_.problems)
      out_ << Located(path(), problem) << "\n";
    if (table_.Loads()) {
      ranges_ = MakeRanges(table_, options_, path(), err_);
      for (const TableProblem& problem : ranges_.problems)
        out_ << Located(path(), problem) << "\n";
    }
    out_ << "encoding: " << EncodingName(table_) << "\n"
         << "title: " << VisibleText(table_.title) << "\n"
         << "results: " << table_.entries.size() << "\n";
    if (!ranges_.made) {
      out_ << "die: none, the table does not generate\n";
      Flushed();
      return kExitTableFailed;
    }
    WriteChances(TableToExport(table_, ranges_));
    return Flushed() ? kExitSuccess : kExitTableFailed;
  }

 private:
  const std::string& path() const { return options_.table; }

  std::optional<SourceTable> Read() {
    const FileBytes file = ReadHostFile(path());
    if (!file.error.empty()) {
      err_ << "dicewright: " << VisibleText(path()) << ": " << file.error
           << "\n";
      return std::nullopt;
    }
    return ReadSourceTable(file.bytes);
  }

  // The table read and its ranges made; otherwise every fatal problem is
  // reported.
  bool Prepare() {
    const std::optional<SourceTable> table = Read();
    if (!table) return false;
    table_ = *table;
    if (!table_.Loads()) {
      ReportFatal(table_.problems);
      return false;
    }
    ranges_ = MakeRanges(table_, options_, path(), err_);
    ReportFatal(ranges_.problems);
    return ranges_.made;
  }

  void ReportFatal(const std::vector<TableProblem>& problems) {
    for (const TableProblem& problem : problems)
      if (problem.fatal)
        err_ << "dicewright: " << Located(path(), problem) << "\n";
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
    if (error == kOk) error = hostfs::BeginReplacement(target, replacement);
    if (error == kOk) {
      error = hostfs::WriteAll(replacement, bytes);
      if (error == kOk)
        error = hostfs::CommitReplacement(replacement);
      else
        hostfs::AbandonReplacement(replacement);
    }
    if (error == kOk) return kExitSuccess;
    err_ << "dicewright: " << VisibleText(file) << ": " << ErrorMessage(error)
         << (target.exists ? "; the file keeps its old contents"
                           : "; nothing was written")
         << "\n";
    return kExitTableFailed;
  }

  bool Flushed() {
    out_.flush();
    if (out_) return true;
    err_ << "dicewright: standard output: the write failed\n";
    return false;
  }

  void WriteChances(const ExportTable& table) {
    out_ << "die: d" << table.die << "\n";
    std::size_t range_width = 0;
    std::size_t chance_width = 0;
    for (const ExportRow& row : table.rows) {
      range_width = std::max(range_width, RangeLabel(row.range).size());
      chance_width = std::max(
          chance_width, ChanceText(row.range.Width(), table.die).size() + 1);
    }
    for (const ExportRow& row : table.rows) {
      const std::string range = RangeLabel(row.range);
      const std::string chance = ChanceText(row.range.Width(), table.die) + "%";
      out_ << std::string(range_width - range.size(), ' ') << range << "  "
           << std::string(chance_width - chance.size(), ' ') << chance << "  "
           << VisibleText(row.text) << "\n";
    }
  }

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  bool out_is_terminal_;
  SourceTable table_;
  Ranges ranges_;
};

}  // namespace

bool IsSubcommand(std::string_view argument) {
  return FindSubcommand(argument) != nullptr;
}

int RunSubcommand(const std::vector<std::string>& arguments, std::ostream& out,
                  std::ostream& err, bool out_is_terminal) {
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
    if (options.output &&
        std::filesystem::equivalent(options.table, *options.output, ignored))
      throw UsageError{"\"" + *options.output +
                       "\" is the table itself; export to another file"};
  } catch (const UsageError& error) {
    err << "dicewright: " << VisibleText(error.message) << "\n"
        << subcommand.usage << "Try \"dicewright " << subcommand.name
        << " --help\".\n";
    return kExitUsage;
  }
  if (options.help) {
    out << subcommand.usage << subcommand.help;
    out.flush();
    if (out) return kExitSuccess;
    err << "dicewright: standard output: the write failed\n";
    return kExitTableFailed;
  }
  Run run(options, out, err, out_is_terminal);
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
