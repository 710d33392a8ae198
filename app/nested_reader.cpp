#include "app/nested_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

#include "app/cli_ranges.h"
#include "app/cli_tables.h"
#include "platform/hostfs.h"
#include "platform/open_beneath.h"
#include "table/table_import.h"
#include "toolkit/path_text.h"
#include "toolkit/run_error.h"

namespace cli {

namespace {

// The folders of the tables named on the command line, each opened once and
// kept open while the tables they hold are read.
class Folders {
 public:
  Folders() = default;
  ~Folders() {
    for (const auto& [path, folder] : opened_)
      if (folder >= 0) hostfs::CloseFolder(folder);
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;

  // The folder's handle, or -1 with errno set.
  int Of(const std::string& path) {
    const auto found = opened_.find(path);
    if (found != opened_.end() && found->second >= 0) return found->second;
    const int folder = hostfs::OpenFolder(path);
    if (folder >= 0) opened_[path] = folder;
    return folder;
  }

 private:
  std::map<std::string, int> opened_;
};

// Why the file could not be opened, after the path that names it.
std::string Refusal(const std::string& shown, int error) {
  switch (error) {
    case EXDEV:
      return shown +
             " lies outside the folder of the table named on the command "
             "line, which nested tables stay in";
    case ELOOP:
      return shown + ": its links make a loop";
    case ENAMETOOLONG:
      return shown + ": the name is too long";
    case hostfs::kNotPlainFile:
      return shown + " is no file";
    default:
      return shown + ": " + ErrorMessage(hostfs::ErrorForErrno(error, false));
  }
}

}  // namespace

void PlaceNamedTable(RolledTable& table, const std::string& host_path,
                     const std::string& directory) {
  if (!host_path.empty()) table.identity = hostfs::IdentityOf(host_path);
  table.place.scope = directory.empty() ? "." : directory;
  table.place.folder.clear();
}

ReadNested NestedReader(const Invocation& run) {
  auto folders = std::make_shared<Folders>();
  return [&run, folders](std::string_view name, const RolledTable& naming) {
    NestedRead read;
    const std::string shown = NestedPath(naming.path, name);
    const int folder = folders->Of(naming.place.scope);
    if (folder < 0) {
      read.problem = Refusal(shown, errno);
      return read;
    }
    // Opened beneath the named table's folder as written: the host
    // resolves every link and "..", so what is checked is what is read.
    const std::string path = JoinPath(naming.place.folder, name);
    const hostfs::OpenedBeneath file = hostfs::OpenBeneath(folder, path);
    if (file.error != 0) {
      read.problem = Refusal(shown, file.error);
      return read;
    }
    // Read whole, up to the size that the command line reads.
    const FileBytes read_file = ReadOpened(file.handle, file.size);
    if (!read_file.error.empty()) {
      read.problem = shown + ": " + read_file.error;
      return read;
    }
    const std::string& bytes = read_file.bytes;
    read.table.path = shown;
    read.table.identity = file.identity;
    read.table.place = {std::string(ParentOf(path)), naming.place.scope};
    read.source = ReadTableAs(TableFormatOfPath(path), bytes, shown);
    for (const TableProblem& problem : read.source.problems)
      read.problems.push_back(Located(shown, problem));
    if (!read.source.Loads()) return read;
    const Ranges made = MakeRanges(read.source, Options{}, shown, run.err);
    for (const TableProblem& problem : made.problems)
      read.problems.push_back(Located(shown, problem));
    if (made.made) {
      read.table.table = TableToExport(read.source, made);
      read.table.dice = made.dice;
      read.has_ranges = true;
    }
    return read;
  };
}

}  // namespace cli
