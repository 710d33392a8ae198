// The tables of the command line: read from a file or standard input in
// their format, given their ranges, and set up with the tables their
// results roll on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli_options.h"
#include "app/cli_ranges.h"
#include "table/export_formats.h"
#include "table/parser.h"
#include "table/table_web.h"
#include "toolkit/text_lines.h"

namespace cli {

// The size of a piece read from a table's file, and of the output that a
// long roll writes at a time.
inline constexpr std::size_t kReadChunk = 65536;

// A table holds 201 lines of at most 32,767 characters; a file far larger
// than that is no table and is not read into memory whole.
inline constexpr std::size_t kLargestTableFile = std::size_t{64} << 20;

struct FileBytes {
  std::string bytes;
  std::string error;  // "" when read
};
// The bytes of a file open for reading, `size` bytes long when it was
// opened, the file closed; with `lines`, handed to them a piece at a time
// instead and not kept, so that the file's bytes are never held whole
// beside its lines.
FileBytes ReadOpened(int handle, std::uint64_t size,
                     LineSplitter* lines = nullptr);

// A problem where editors find it, "FILE:LINE: message". The path and the
// message (which may quote a result) are shown, never acted on.
std::string Located(const std::string& path, const TableProblem& problem);

// A table named on the command line, read and given its ranges.
struct Prepared {
  std::string path;       // as messages name it
  std::string host_path;  // "" for standard input
  std::string directory;  // its host folder, "" for the working directory
  SourceTable source;
  ExportTable table;
  // The dice its ranges are on, from --dice or its own formula; none for
  // one die.
  std::optional<CurveDice> dice;
};

// The names of the table at `path`, not yet read.
Prepared NamedTable(const std::string& path);

// The table at `path` ("-": standard input) as --from or its extension
// tells; a file that cannot be read is reported and gives nothing. With
// kFatal a table-input file's warnings are left out.
std::optional<SourceTable> ReadTable(const Invocation& run,
                                     const std::string& path,
                                     Problems problems = Problems::kAll);

// Whether the source table keeps its results' texts once the table to
// export has them.
enum class SourceTexts { kKept, kMoved };

// The table read and its ranges made; otherwise every fatal problem is
// reported. With kMoved the texts are moved into `table`, leaving the
// source's results empty, for a caller that needs them only there;
// `problems` tells which problems the source keeps (ReadTable).
std::optional<Prepared> Prepare(const Invocation& run, const std::string& path,
                                SourceTexts texts = SourceTexts::kKept,
                                Problems problems = Problems::kAll);

// The tables that results roll on, each on its own die by the search.
TableSet Nesting(const Invocation& run);

// Adds the table, and the tables it names, to `set`; its number there, or
// nothing when it does not roll, with the reasons in `problems`.
std::optional<std::size_t> AddToSet(TableSet& set, const Prepared& prepared,
                                    std::vector<std::string>& problems);

}  // namespace cli
