#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/book_assets.h"
#include "app/book_tables.h"
#include "app/cli.h"
#include "app/cli_output.h"
#include "app/cli_subcommands.h"
#include "platform/host_folder.h"
#include "table/brackets.h"
#include "toolkit/path_text.h"
#include "toolkit/strings.h"

namespace cli {

namespace {

// A walk deeper than this is no folder of tables.
constexpr int kDeepestFolder = 32;

// The tables in a folder and the folders below it. Hidden files and
// folders are left out, and links to folders are not followed, so that no
// folder is walked twice; a link to a file is a table like the file. A
// folder that cannot be listed is told in `errors`.
void AddTablesIn(const std::string& folder, int depth,
                 std::vector<std::string>& tables,
                 std::vector<std::string>& errors) {
  DIR* const listing = opendir(folder.c_str());
  if (listing == nullptr) {
    errors.push_back(folder + ": " + std::strerror(errno));
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  closedir(listing);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth < kDeepestFolder) AddTablesIn(path, depth + 1, tables, errors);
    } else if (HasTableExtension(name) &&
               HostPathKindOf(path) == HostPathKind::kFile) {
      tables.push_back(path);
    }
  }
}

// The folder that holds every path, element by element; "" when they have
// none in common (an absolute path beside a relative one).
std::string CommonFolder(const std::vector<std::string>& folders) {
  std::vector<std::string_view> common = PathElements(folders.front());
  for (const std::string& folder : folders) {
    const std::vector<std::string_view> elements = PathElements(folder);
    std::size_t same = 0;
    while (same < common.size() && same < elements.size() &&
           common[same] == elements[same])
      ++same;
    common.resize(same);
  }
  std::string joined;
  for (const std::string_view element : common)
    joined = JoinPath(joined, element);
  return joined;
}

// The name of a folder as the book's title: the working directory's name
// for ".", and the name that ".." stands for.
std::string FolderName(const std::string& folder) {
  char* const full = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (full == nullptr) return "Tables";
  const std::string name(FileNameOf(full));
  std::free(full);
  return name.empty() ? "Tables" : name;
}

}  // namespace

int Book(const Invocation& run) {
  std::vector<std::string> paths;
  std::vector<std::string> folders;
  for (const std::string& argument : run.options.tables) {
    if (argument == kStandardInput) {
      run.err << "dicewright: a book is made of files; standard input (\"-\") "
                 "cannot be one of them\n";
      return kExitUsage;
    }
    std::string path = LexicallyNormal(argument);
    if (path.size() > 1 && path.ends_with('/')) path.pop_back();
    if (HostPathKindOf(path) == HostPathKind::kFolder) {
      std::vector<std::string> errors;
      const std::size_t before = paths.size();
      AddTablesIn(path, 0, paths, errors);
      for (const std::string& error : errors)
        run.err << "dicewright: " << VisibleText(error) << "\n";
      // The folder itself unlisted is a book of nothing.
      if (!errors.empty() && paths.size() == before &&
          errors.front().starts_with(path + ": "))
        return kExitTableFailed;
      folders.push_back(path);
    } else {
      paths.push_back(path);
      folders.emplace_back(ParentOf(path));
    }
  }
  if (paths.empty()) {
    run.err << "dicewright: " << VisibleText(run.options.tables.front())
            << " holds no table (.tin, .json, .csv, .md or .markdown)\n";
    return kExitTableFailed;
  }
  const std::string root = CommonFolder(folders);
  BookTables tables = ReadBookTables(run, paths, root);
  for (const BookProblem& problem : tables.unreadable)
    for (const std::string& line : problem.problems)
      run.err << "dicewright: " << VisibleText(line) << "\n";
  const BookAssets assets = BookPageAssets();
  ::Book book;
  book.title = run.options.title ? *run.options.title : FolderName(root);
  book.sections = std::move(tables.sections);
  book.unreadable = std::move(tables.unreadable);
  if (assets.script.empty())
    run.err << "dicewright: this program was built without emscripten, so "
               "the book has no Roll buttons; it prints as a book\n";
  else
    book.roll_data = BookRollData(tables.rolls);
  ResultWriter writer(run);
  writer.Write(BookPage(book, assets));
  return writer.Finish();
}

}  // namespace cli
