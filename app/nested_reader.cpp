#include "app/nested_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "app/cli_ranges.h"
#include "app/cli_tables.h"
#include "platform/hostfs.h"
#include "table/table_import.h"
#include "toolkit/path_text.h"
#include "toolkit/run_error.h"

namespace cli {

namespace {

// A nested table is read whole, up to the size that the command line reads.
constexpr std::size_t kLargestTableFile = std::size_t{64} << 20;

enum class Found { kYes, kNo, kUnknown };

Found Exists(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return Found::kYes;
  return errno == ENOENT || errno == ENOTDIR ? Found::kNo : Found::kUnknown;
}

// The path with its links followed by the host, "" when it cannot be.
std::string Resolved(const std::string& path) {
  char* const resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text(resolved);
  std::free(resolved);
  return text;
}

// The absolute path with its links followed as far as it exists, and the
// rest of it made plain; "" when that cannot be told.
std::string Canonical(const std::string& path) {
  if (path.empty()) return {};
  std::string absolute = path;
  if (path[0] != '/') {
    char* const here = getcwd(nullptr, 0);
    if (here == nullptr) return {};
    absolute = JoinPath(here, path);
    std::free(here);
  }
  switch (Exists(absolute)) {
    case Found::kYes:
      return Resolved(absolute);
    case Found::kUnknown:
      return {};
    case Found::kNo:
      break;
  }
  const std::vector<std::string_view> elements = PathElements(absolute);
  std::string existing;
  std::size_t next = 0;
  for (; next < elements.size(); ++next) {
    std::string longer = JoinPath(existing, elements[next]);
    const Found found = Exists(longer);
    if (found == Found::kUnknown) return {};
    if (found == Found::kNo) break;
    existing = std::move(longer);
  }
  std::string canonical;
  if (!existing.empty()) {
    canonical = Resolved(existing);
    if (canonical.empty()) return {};
  }
  for (; next < elements.size(); ++next)
    canonical = JoinPath(canonical, elements[next]);
  return LexicallyNormal(canonical);
}

// Whether `path` is `folder` or lies in it, element by element; nothing
// lies in a folder that could not be told.
bool Within(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::vector<std::string_view> inside = PathElements(path);
  const std::vector<std::string_view> around = PathElements(folder);
  return around.size() <= inside.size() &&
         std::equal(around.begin(), around.end(), inside.begin());
}

// The file's bytes, or why they cannot be read in `error`.
std::string FileBytes(const std::string& path, std::string& error) {
  std::string bytes;
  const hostfs::Opened opened = hostfs::OpenForReading(path);
  if (opened.error != kOk) {
    error = ErrorMessage(opened.error);
    return bytes;
  }
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + kReadChunk);
    const hostfs::ReadResult read = hostfs::ReadSome(
        opened.handle, bytes.data() + filled, bytes.size() - filled);
    if (read.error != kOk) {
      error = ErrorMessage(read.error);
      break;
    }
    if (read.count == 0) break;
    filled += read.count;
    if (filled > kLargestTableFile) {
      error = "larger than 64 MiB, which no table is";
      break;
    }
  }
  bytes.resize(filled);
  hostfs::CloseFile(opened.handle);
  return bytes;
}

}  // namespace

void PlaceNamedTable(RolledTable& table, const std::string& host_path,
                     const std::string& directory) {
  if (!host_path.empty()) table.identity = Canonical(host_path);
  table.place.folder = directory;
  table.place.scope = Canonical(directory.empty() ? "." : directory);
}

ReadNested NestedReader(const Invocation& run) {
  return [&run](std::string_view name, const RolledTable& naming) {
    NestedRead read;
    const std::string host =
        LexicallyNormal(JoinPath(naming.place.folder, name));
    const std::string shown = NestedPath(naming.path, name);
    const std::string canonical = Canonical(host);
    if (canonical.empty() || !Within(canonical, naming.place.scope)) {
      read.problem = shown +
                     " lies outside the folder of the table named on the "
                     "command line, which nested tables stay in";
      return read;
    }
    // Opening a pipe or a device could wait or act on it; a table is a file.
    struct stat info;
    if (::stat(host.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      read.problem = shown + " is no file";
      return read;
    }
    std::string error;
    const std::string bytes = FileBytes(host, error);
    if (!error.empty()) {
      read.problem = shown + ": " + error;
      return read;
    }
    read.table.path = shown;
    read.table.identity = canonical;
    read.table.place = {std::string(ParentOf(host)), naming.place.scope};
    read.source = ReadTableAs(TableFormatOfPath(host), bytes, host);
    for (const TableProblem& problem : read.source.problems)
      read.problems.push_back(
          shown + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") +
          ": " + problem.message);
    if (!read.source.Loads()) return read;
    const Ranges made = MakeRanges(read.source, Options{}, shown, run.err);
    for (const TableProblem& problem : made.problems)
      read.problems.push_back(Located(shown, problem));
    if (made.made) {
      read.table.table = TableToExport(read.source, made, std::nullopt);
      read.has_ranges = true;
    }
    return read;
  };
}

}  // namespace cli
