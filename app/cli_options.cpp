/*
 * Turns a subcommand's arguments into Options, or throws a UsageError that holds the message to
 * show. The entries of kSubcommands drive both the parsing and the help, so a new option needs its
 * name in the entry's list, its row in the help text and its branch in SetOption. ParseArguments
 * goes through the words from left to right and hands each listed option to SetOption;
 * ParseCommandLine then checks what needs the whole line. FormatToWrite relies on those checks, so
 * its options must have come through ParseCommandLine.
 */
#include "app/cli_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/cli.h"
#include "toolkit/path_text.h"
#include "toolkit/strings.h"

namespace cli {

namespace {

struct FormatName {
  const char* name;
  Format format;
};
// These names serve twice: as the values of --format, and as the file extensions that FormatOfFile
// looks up first.
constexpr FormatName kFormats[] = {
    {"txt", Format::kTxt}, {"htm", Format::kHtm}, {"html", Format::kHtml},
    {"md", Format::kMd},   {"csv", Format::kCsv}, {"json", Format::kJson},
    {"tin", Format::kTin}};
// The same names as in kFormats, written out for the messages; a format added there must be added
// here by hand.
constexpr const char* kFormatList = "txt, htm, html, md, csv, json or tin";
// File extensions besides the format names.
constexpr FormatName kExtensions[] = {{"markdown", Format::kMd}};

// The usage of each subcommand follows "dicewright " on a line that starts
// as "Usage: dicewright " or as its indented form, both 18 columns wide.
// Its option rows have the description at column 29.
const Subcommand kSubcommands[] = {
    {Command::kExport,
     "export",
     "export TABLE.TIN [--format F] [-o FILE]\n"
     "                         [--die N | --dice DICE] [--from F] "
     "[--verbose]\n",
     "\n"
     "Writes the generated table to standard output, or to FILE, which is\n"
     "replaced only once the new file is complete. TABLE.TIN \"-\" reads the\n"
     "table from standard input. The results are written as they stand:\n"
     "\"[[2d6]]\" and \"[[gems.tin]]\" are not rolled.\n",
     "  --format F, -f F          txt or htm: the bytes of Write to .TXT and "
     ".HTM;\n"
     "                            html, md, csv or json: the full texts, in "
     "UTF-8;\n"
     "                            tin: a table-input file of the texts and "
     "shares.\n"
     "                            Without it: from FILE's extension, else "
     "txt.\n"
     "  --output FILE, -o FILE    write to FILE (\"-\": standard output)\n"
     "  --die N                   ranges on an N-sided die (N from 2 up), "
     "each\n"
     "                            result's width its share of N by the "
     "largest\n"
     "                            remainder; without it, the power-of-ten die "
     "of\n"
     "                            the program\n"
     "  --dice DICE               ranges on the sums of NdM (2d6, 3d6: N up "
     "to 10,\n"
     "                            M up to 100), the runs of sums that fit the\n"
     "                            shares best; or on digit dice (d66, d666, "
     "d88:\n"
     "                            one die a digit, each from 2 to 9), widths "
     "by the\n"
     "                            largest remainder, in the order 11, 12 ... "
     "16,\n"
     "                            21 ... 66\n"
     "  --from F                  read the table as F: json, csv, md or tin\n"
     "  --verbose, -v             each change of MODIFY in a search that "
     "swings,\n"
     "                            not one line once it settles\n"
     "  --help, -h                this help\n",
     {"--format", "-f", "--output", "-o", "--die", "--dice", "--from"}},
    {Command::kRoll,
     "roll",
     "roll TABLE.TIN... [-n COUNT] [--seed S] [--unique] [--raw]\n"
     "                       [--die N | --dice DICE] [--from F] [--verbose]\n",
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
     "TABLE.TIN \"-\" reads a table from standard input, once.\n",
     "  --count COUNT, -n COUNT   the number of rolls (default 1)\n"
     "  --seed S                  a whole number from 0 to "
     "18446744073709551615:\n"
     "                            the same seed gives the same rolls on every\n"
     "                            machine; without it, the system's random "
     "source\n"
     "  --unique                  each result at most once in the run\n"
     "  --raw                     results as written, brackets and all\n"
     "  --die N                   roll on an N-sided die (N from 2 up)\n"
     "  --dice DICE               roll on the dice of DICE (2d6, 3d6, d66), "
     "as\n"
     "                            export lays the table on them; the line "
     "gives\n"
     "                            the dice's value\n"
     "  --from F                  read the tables as F: json, csv, md or tin\n"
     "  --verbose, -v             each change of MODIFY in a search that "
     "swings,\n"
     "                            not one line once it settles\n"
     "  --help, -h                this help\n",
     {"--count", "-n", "--seed", "--unique", "--raw", "--die", "--dice",
      "--from"}},
    {Command::kCheck,
     "check",
     "check TABLE.TIN [--die N | --dice DICE] [--from F] [--verbose]\n",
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
     "TABLE.TIN \"-\" reads the table from standard input.\n",
     "  --die N                   the ranges on an N-sided die (N from 2 up), "
     "as\n"
     "                            export lays them\n"
     "  --dice DICE               the ranges on the dice of DICE (2d6, 3d6, "
     "d66),\n"
     "                            as export lays them\n"
     "  --from F                  read the table as F: json, csv, md or tin\n"
     "  --verbose, -v             each result wider than its columns on its "
     "own\n"
     "                            line, and each change of MODIFY in a search "
     "that\n"
     "                            swings\n"
     "  --help, -h                this help\n",
     {"--die", "--dice", "--from"}},
    {Command::kBook,
     "book",
     "book TABLE... | DIRECTORY [-o FILE] [--title TEXT]\n"
     "                       [--die N | --dice DICE] [--from F] [--verbose]\n",
     "\n"
     "Writes one self-contained HTML page of many tables, to standard output "
     "or\n"
     "to FILE: a title, an index of the tables grouped by folder and sorted "
     "by\n"
     "title, and a section for each table with its dice, ranges and whole\n"
     "texts, laid as export lays them. A DIRECTORY gives every table in it "
     "and\n"
     "its folders (.tin, .json, .csv, .md, .markdown). A table that a result\n"
     "names (\"[[gems.tin]]\") is a link to its section, and is in the book "
     "even\n"
     "when it was not named; a formula shows as written (\"3d6\u00D710 "
     "gp\").\n"
     "Tables that cannot be read are listed at the end with their problems.\n"
     "\n"
     "The page prints as a book (A4 or Letter, the index on its own page, no\n"
     "table split unless it is longer than a page) and rolls offline: a Roll\n"
     "button on each table, a switch for draws of each result once, and a log "
     "of\n"
     "the rolls. \"book.html#roll=ID&seed=S&n=N\" rolls table ID (its "
     "file's\n"
     "name without the extension) N times with seed S on opening, as\n"
     "\"dicewright roll TABLE -n N --seed S\" rolls it. The rolling needs "
     "the\n"
     "program to be built with emscripten; without it the book only prints.\n",
     "  --output FILE, -o FILE    write to FILE (\"-\": standard output)\n"
     "  --title TEXT              the book's title (default: the folder's "
     "name)\n"
     "  --die N                   each table named on an N-sided die, as "
     "export\n"
     "                            lays it\n"
     "  --dice DICE               each table named on the dice of DICE (2d6, "
     "3d6,\n"
     "                            d66), as export lays it\n"
     "  --from F                  read the tables named as F: json, csv, md "
     "or tin\n"
     "  --verbose, -v             each change of MODIFY in a search that "
     "swings,\n"
     "                            not one line once it settles\n"
     "  --help, -h                this help\n",
     {"--output", "-o", "--title", "--die", "--dice", "--from"}},
    {Command::kPlay,
     "play",
     "play [TABLE... | FOLDER] [--seed S]\n",
     "\n"
     "The game master's screen: the tables on the left, the chosen table's\n"
     "ranges and whole results on the right, the session's rolls below. With\n"
     "no table named, the working directory's tables (.tin, .json, .csv, .md,\n"
     ".markdown); a folder named gives its tables. Each table rolls on its\n"
     "own die and ranges, its dice and nested tables rolled as roll does; a\n"
     "table that cannot be read is listed in red with its first problem.\n"
     "\n"
     "Keys: Up, Down, k, j choose a table; Enter, Space or r rolls it; 1 to 9\n"
     "roll the first nine listed; PgUp, PgDn scroll the ranges, [ and ] the\n"
     "log; u draws each result of the table once, R puts every result back;\n"
     "/ filters by title; s saves the log as rolls-YYYY-MM-DD-HHMM.md in the\n"
     "working directory; ? shows every key; q or Esc quits. A click on a\n"
     "table chooses it, a click on the chosen table's title line rolls it.\n"
     "Needs a terminal of at least 60 columns and 16 rows; NO_COLOR draws\n"
     "without colours.\n",
     "  --seed S                  a whole number from 0 to "
     "18446744073709551615:\n"
     "                            the same keys give the rolls that roll "
     "gives\n"
     "                            for the same tables in the same order\n"
     "  --help, -h                this help\n",
     {"--seed"}},
};

// The options that take no value.
const char* const kFlags[] = {"--unique", "--raw"};

// Reads a number made of digits alone, so a sign, a blank or a point is refused. `highest` must be
// at least 9, or highest - d would wrap below zero in unsigned arithmetic.
std::uint64_t WholeNumberOption(const std::string& name,
                                const std::string& value, std::uint64_t lowest,
                                std::uint64_t highest) {
  // Built in one place because a bad form, a number too large and a number too small all give the
  // same message, which names the full range.
  const auto fail = [&]() -> UsageError {
    return {name + " needs a whole number from " + std::to_string(lowest) +
            " to " + std::to_string(highest) + ", not \"" + value + "\""};
  };
  // The largest 64-bit number, 18446744073709551615, has 20 digits, so a longer text is refused
  // unread, even when its first digits are zeros.
  if (value.empty() || value.size() > 20 ||
      value.find_first_not_of("0123456789") != std::string::npos)
    throw fail();
  std::uint64_t number = 0;
  for (const char digit : value) {
    const auto d = static_cast<std::uint64_t>(digit - '0');
    // Asked before the multiplication, so that number * 10 + d can neither pass `highest` nor
    // overflow. With a highest of 25, "25" passes, as 2 is not above (25 - 5) / 10 = 2; "26"
    // fails, as 2 is above (25 - 6) / 10 = 1.
    if (number > (highest - d) / 10) throw fail();
    number = number * 10 + d;
  }
  // The lower bound has to wait for the last digit: with a lowest of 2, the number 12 passes
  // through 1 on its way.
  if (number < lowest) throw fail();
  return number;
}

// The match is exact and in lower case: "--format CSV" is refused, while a file named "a.CSV" is
// understood because FormatOfFile lowers its extension first.
std::optional<Format> FormatNamed(std::string_view name) {
  for (const FormatName& format : kFormats)
    if (name == format.name) return format.format;
  return std::nullopt;
}

// Whether both paths reach one file or folder, links followed: two existing
// files or folders with the same device and inode. A pipe or a device may
// be both read and written, so it is never the same file.
bool SameFile(const std::string& first, const std::string& second) {
  struct stat one;
  struct stat other;
  // An output file that does not exist yet fails here and counts as a different file, so a new
  // file can be named freely.
  if (stat(first.c_str(), &one) != 0 || stat(second.c_str(), &other) != 0)
    return false;
  const auto plain = [](const struct stat& info) {
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
  };
  // An inode number is unique within one device only, so both numbers have to agree.
  return plain(one) && plain(other) && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

// The format that a file's extension names, in either case.
std::optional<Format> FormatOfFile(const std::string& path) {
  const std::string extension(ExtensionOf(path));
  // The extension comes with its dot, which substr(1) takes off; an empty extension or a lone dot
  // names no format.
  if (extension.size() < 2) return std::nullopt;
  const std::string name = LowerCase(extension.substr(1));
  // The format names are tried before the further extensions. "notes.Markdown" becomes "markdown",
  // is not among the names, and is found in kExtensions as kMd. "--format markdown" is refused,
  // since that option asks FormatNamed alone.
  if (const std::optional<Format> format = FormatNamed(name)) return format;
  for (const FormatName& other : kExtensions)
    if (name == other.name) return other.format;
  return std::nullopt;
}

// Stores one option's value, or throws when the value does not read. ParseArguments has already
// checked that the subcommand takes the option; a name without a branch here would be accepted and
// change nothing. An option given twice keeps its last value, as each branch overwrites the field.
void SetOption(Options& options, const std::string& name,
               const std::string& value) {
  if (name == "--format" || name == "-f") {
    options.format = FormatNamed(value);
    if (!options.format)
      throw UsageError{"--format must be " + std::string(kFormatList) +
                       ", not \"" + value + "\""};
  } else if (name == "--output" || name == "-o") {
    // "--output=" arrives here with an empty value, which could name no file.
    if (value.empty()) throw UsageError{name + " needs a file name"};
    options.output = value;
  } else if (name == "--title") {
    // An empty title is kept as given: Book falls back on the folder's name only when the option
    // is absent.
    options.title = value;
  } else if (name == "--from") {
    options.from = TableFormatNamed(value);
    if (!options.from)
      throw UsageError{"--from must be " + std::string(kTableFormatList) +
                       ", not \"" + value + "\""};
  } else if (name == "--die") {
    // The bounds are checked on the 64-bit number, before it is narrowed to int. The lowest die
    // has 2 sides.
    options.die =
        static_cast<int>(WholeNumberOption(name, value, 2, kLargestDieSides));
  } else if (name == "--count" || name == "-n") {
    // A count of 0 is accepted, and the upper end is the full 64-bit range, as for the seed.
    options.count = WholeNumberOption(name, value, 0, UINT64_MAX);
  } else if (name == "--seed") {
    options.seed = WholeNumberOption(name, value, 0, UINT64_MAX);
  } else if (name == "--dice") {
    std::string error;
    // ParseCurveDice says in `error` why the dice do not read, and that text becomes the usage
    // message as it stands.
    options.dice = ParseCurveDice(value, error);
    if (!options.dice) throw UsageError{error};
  } else if (name == "--unique") {
    options.unique = true;
  } else if (name == "--raw") {
    options.raw = true;
  }
}

bool IsFlag(const std::string& name) {
  // The name is a std::string, so std::find compares it with each entry by its text and not by
  // pointer.
  return std::find(std::begin(kFlags), std::end(kFlags), name) !=
         std::end(kFlags);
}

// Goes through the words once, from left to right; options and paths may be mixed. The first bad
// word throws, so later ones are not looked at. Rules that concern two options, or the lack of a
// table, wait until the loop has ended, because the words may come in either order.
Options ParseArguments(const Subcommand& subcommand,
                       const std::vector<std::string>& arguments) {
  Options options;
  bool only_paths = false;
  // The word at 0 is the subcommand's own name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The first "--" ends the options, so that "check -- -x.tin" can name a file that starts with
    // a dash. A second "--" is taken as a path.
    if (!only_paths && argument == "--") {
      only_paths = true;
      continue;
    }
    // The size test lets a lone "-" through to the paths, where it stands for standard input.
    if (!only_paths && argument.size() > 1 && argument[0] == '-') {
      std::string name = argument;
      std::optional<std::string> value;
      // Only names with two dashes are split, and at the first equals sign: "--die=20" gives
      // "--die" and "20", and "--title=a=b" gives the title "a=b". "-n=5" stays whole and is
      // refused as an unknown option.
      if (const std::size_t equals = argument.find('=');
          argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
      // Help and verbose are taken for every subcommand, so no entry lists them; written with a
      // value, they fall through to the list and are refused as unknown. The scan goes on after
      // --help, so a bad word behind it is still a usage error.
      if ((name == "--help" || name == "-h") && !value) {
        options.help = true;
        continue;
      }
      if ((name == "--verbose" || name == "-v") && !value) {
        options.verbose = true;
        continue;
      }
      // Asked before a value is taken, so that an option the subcommand lacks is told as unknown
      // and not as one without its value.
      if (std::find(subcommand.options.begin(), subcommand.options.end(),
                    name) == subcommand.options.end())
        throw UsageError{"unknown option \"" + name + "\" for " +
                         subcommand.name};
      if (IsFlag(name)) {
        if (value) throw UsageError{name + " takes no value"};
        // An empty value stands in for the missing one, because SetOption is called with *value
        // for flags too.
        value = "";
      } else if (!value) {
        if (i + 1 == arguments.size())
          throw UsageError{name + " needs a value"};
        // The next word is the value whatever it looks like: "-o -" gives "-", and "--seed --raw"
        // hands "--raw" to the number check, which refuses it. Moving i on keeps the word from
        // being read again as a path or an option.
        value = arguments[++i];
      }
      SetOption(options, name, *value);
      continue;
    }
    if (argument.empty()) throw UsageError{"the table's path is empty"};
    // Roll, book and play take several tables; export and check read the front one alone, so a
    // second is refused rather than ignored.
    if (!options.tables.empty() && subcommand.command != Command::kRoll &&
        subcommand.command != Command::kBook &&
        subcommand.command != Command::kPlay)
      throw UsageError{"one table at a time: \"" + argument +
                       "\" is one too many"};
    if (argument == kStandardInput && subcommand.command == Command::kPlay)
      throw UsageError{
          "play reads its keys from the terminal, not tables "
          "from standard input"};
    // Standard input would be at its end on a second reading. Other paths may be repeated, so that
    // roll can give the same table two lines a roll.
    if (argument == kStandardInput &&
        std::count(options.tables.begin(), options.tables.end(), argument))
      throw UsageError{"standard input (\"-\") is read once a command"};
    options.tables.push_back(argument);
  }
  // Play may go without a table, as it then shows those of the working directory, and a call for
  // help needs none.
  if (options.tables.empty() && !options.help &&
      subcommand.command != Command::kPlay)
    throw UsageError{"no table named"};
  if (options.die && options.dice)
    throw UsageError{"--die and --dice each name the die; give one of them"};
  return options;
}

}  // namespace

// Every subcommand reads its table the same way.
const char* const kTableHelp =
    "\n"
    "The table is a table-input file, or another tool's table by its name's\n"
    "extension: .json (a Foundry VTT roll table), .csv (a header naming\n"
    "result or text, and shares, weight or low and high), .md or .markdown\n"
    "(the first pipe table, the heading before it as the title).\n";

// Gives null for a name that is not matched exactly; IsSubcommand rests on that. The pointer leads
// into kSubcommands, which lasts as long as the program, so callers may keep it.
const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands)
    if (name == subcommand.name) return &subcommand;
  return nullptr;
}

// Adds the checks that need the finished options. Help returns before them. An output file must
// then show its format by --format or by its extension, which is what lets FormatToWrite use the
// extension's format without asking again.
Options ParseCommandLine(const Subcommand& subcommand,
                         const std::vector<std::string>& arguments) {
  Options options = ParseArguments(subcommand, arguments);
  // --help names no table, and the output it would go to does not matter.
  if (options.help) return options;
  // A book is always a web page, whatever its name.
  if (subcommand.command != Command::kBook && !options.format &&
      WritesToFile(options) && !FormatOfFile(*options.output))
    throw UsageError{"the name \"" + *options.output +
                     "\" does not tell the format; give --format (" +
                     kFormatList + ")"};
  // Writing over a source would destroy the table. SameFile compares the files and not the names,
  // so "./a.tin" or a link to "a.tin" is caught as well.
  if (options.output)
    for (const std::string& table : options.tables)
      if (SameFile(table, *options.output))
        throw UsageError{"\"" + *options.output +
                         "\" is the table itself; export to another file"};
  return options;
}

// False for no --output and for "-" alike, since both mean standard output. The first test guards
// the second, which needs a value to look at.
bool WritesToFile(const Options& options) {
  return options.output && *options.output != "-";
}

// An explicit --format wins over the extension, and txt is the last resort: "-o a.md -f csv"
// writes CSV into a.md. A book's output may have any name, so this must not be asked for a book's
// options.
Format FormatToWrite(const Options& options) {
  if (options.format) return *options.format;
  // The extension was checked with the command line.
  if (WritesToFile(options)) return *FormatOfFile(*options.output);
  return Format::kTxt;
}

// Each usage text ends with its own line break, so callers add theirs directly after it.
std::string Usage(const Subcommand& subcommand) {
  return std::string("Usage: dicewright ") + subcommand.usage;
}

// The `about` texts and kTableHelp begin with a line break, which gives the blank line before
// each; the option rows have none, so it is added here.
std::string Help(const Subcommand& subcommand) {
  return Usage(subcommand) + subcommand.about + kTableHelp + "\n" +
         subcommand.option_help;
}

}  // namespace cli

// Built before main runs, from kSubcommands, which must stay above it: objects of one file are
// initialised in their order there. Another file's own static initialisers cannot count on this
// string, as the order between files is not fixed. The extern declaration in app/cli.h gives the
// constant its external linkage, so that include has to stay.
const std::string kSubcommandUsage = [] {
  std::string usage;
  // The seven blanks take the place of "Usage: ", so these lines align under one that starts with
  // it.
  for (const cli::Subcommand& subcommand : cli::kSubcommands)
    usage += std::string("       dicewright ") + subcommand.usage;
  return usage + "       (TABLE.TIN \"-\": standard input)\n";
}();
