/*
 * Finds the table files to play and reads each into a PlayTable, adding those that can be rolled
 * to one shared set. TablePaths turns files and folders into a list of paths and stops at the
 * first path that fails; the constructor instead keeps a failing table with its problem. Each path
 * gives one entry in the same order, so an index into the paths also fits tables_.
 */
#include "app/play_tables.h"

#include <algorithm>
#include <cstring>

#include "app/cli_options.h"
#include "app/cli_tables.h"
#include "platform/byte_stream.h"
#include "platform/host_folder.h"
#include "table/brackets.h"
#include "table/export_formats.h"
#include "toolkit/path_text.h"
#include "toolkit/strings.h"

namespace {

// The first message the reading told, without the program's name.
std::string FirstProblem(const std::string& told) {
  // Without a line break, find gives npos and the whole text is taken. "dicewright: x.csv: bad"
  // becomes "x.csv: bad".
  std::string line = told.substr(0, told.find('\n'));
  constexpr std::string_view kName = "dicewright: ";
  if (line.starts_with(kName)) line.erase(0, kName.size());
  return line.empty() ? "it cannot be read" : line;
}

std::string DiceName(const cli::Prepared& prepared) {
  if (prepared.dice) return prepared.dice->formula;
  return "d" + std::to_string(prepared.table.die);
}

}  // namespace

bool IsTableName(const std::string& name) {
  // Names that start with a dot are left out, whatever their extension.
  return !name.empty() && name[0] != '.' && HasTableExtension(name);
}

std::vector<std::string> TablePaths(const std::vector<std::string>& paths,
                                    std::string& error) {
  const std::vector<std::string> named =
      paths.empty() ? std::vector<std::string>{"."} : paths;
  std::vector<std::string> found;
  for (const std::string& path : named) {
    const HostPathKind kind = HostPathKindOf(path);
    if (kind == HostPathKind::kMissing) {
      error = VisibleText(path) + ": no such file or folder";
      return {};
    }
    // A file named is played whatever its name; its reading says what is
    // wrong with one that is no table.
    if (kind != HostPathKind::kFolder) {
      found.push_back(path);
      continue;
    }
    std::vector<std::string> names;
    if (const int failed = FolderFiles(path, names); failed != 0) {
      error = VisibleText(path) + ": " + std::strerror(failed);
      return {};
    }
    std::erase_if(names,
                  [](const std::string& name) { return !IsTableName(name); });
    // Sorted so that the order does not depend on how the host lists the folder; it is by byte, so
    // "B" comes before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      found.push_back(path == "." ? name : JoinPath(path, name));
  }
  return found;
}

// What the reading of the tables needs while the set loads them: the
// options of a plain roll, and a place for the messages.
struct PlayTables::Reading {
  // Members are initialised in the order declared, so run stays last: it is built from the four
  // above it.
  cli::Options options;
  StringSource in{""};
  StringSink out;
  StringSink err;
  cli::Invocation run{options, in, out, err, true};
};

PlayTables::PlayTables(const std::vector<std::string>& paths)
    : reading_(std::make_unique<Reading>()) {
  // The set is built on the run inside reading_, which is declared before set_ in the class and so
  // is destroyed after it.
  set_.emplace(cli::Nesting(reading_->run));
  for (const std::string& path : paths) {
    PlayTable table;
    table.path = VisibleText(path);
    table.title = VisibleText(std::string(StemOf(path)));
    // Each table gets its own sink, so FirstProblem sees the messages of this table alone.
    StringSink told;
    cli::Invocation run{reading_->options, reading_->in, reading_->out, told,
                        true};
    std::optional<cli::Prepared> prepared = cli::Prepare(run, path);
    if (!prepared) {
      table.problem = FirstProblem(told.str());
      tables_.push_back(std::move(table));
      continue;
    }
    if (!prepared->table.title.empty())
      table.title = VisibleText(prepared->table.title);
    table.dice = DiceName(*prepared);
    std::vector<std::string> problems;
    // A table can be read and still be refused here; it then keeps its title and dice beside the
    // problem.
    const std::optional<std::size_t> number =
        cli::AddToSet(*set_, *prepared, problems);
    if (number) {
      table.number = *number;
    } else {
      table.problem = problems.empty() ? "it cannot be rolled"
                                       : VisibleText(problems.front());
    }
    tables_.push_back(std::move(table));
  }
}

// Defined here, where Reading is complete, as the unique_ptr needs to delete it.
PlayTables::~PlayTables() = default;
