// The command line's reading of a table against the interactive reader's, on
// arbitrary text: whatever the interactive reader refuses, the command line
// reports as a fatal problem, in the words of the reader's report; whatever the
// command line reads without one, the interactive reader loads into the same
// model, its encoding included. The bytes are any (control codes, line ends,
// code 0, Ctrl-Z, a byte-order mark, either encoding and neither), lines beyond
// the string limit included.
#include <string>

#include "app/core_model.h"
#include "app/model.h"
#include "app/reader.h"
#include "fuzz/fuzz_support.h"
#include "table/parser.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

struct Model {
  Encoding encoding;
  std::string title;
  std::vector<std::string> results;
  std::vector<float> shares;
  bool operator==(const Model&) const = default;
};

Model CurrentModel() {
  Model model{TableHeader.encoding, TableHeader.title.str(), {}, {}};
  const int records = WholeNumber(TableHeader.records);
  for (int r = 1; r <= records; ++r) {
    model.results.push_back(
        EntryTable[static_cast<std::size_t>(r)].result.str());
    model.shares.push_back(EntryTable[static_cast<std::size_t>(r)].shares);
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::FreshDisk();
  fuzz::WriteHostFile("t.tin", bytes);
  int error = 0;
  std::string said;
  try {
    ReadTableInput("T:\\T.TIN");
  } catch (const RunTimeError& raised) {
    error = raised.number();
    if (raised.file()) said = raised.file()->problem;
  }
  CloseAllChannels();
  const Model interactive = CurrentModel();

  const SourceTable table = ReadSourceTable(bytes);
  bool fatal = false;
  bool said_by_check = false;
  for (const TableProblem& problem : table.problems) {
    fatal = fatal || problem.fatal;
    said_by_check = said_by_check || (problem.fatal && problem.message == said);
  }
  FUZZ_CHECK(error == 0 || fatal, "the reader raised " + std::to_string(error) +
                                      " and the command line saw no fault in " +
                                      fuzz::Quoted(bytes));
  FUZZ_CHECK(error == 0 || said_by_check,
             "the reader's report says " + fuzz::Quoted(said) +
                 ", which check does not, for " + fuzz::Quoted(bytes));
  if (fatal) return 0;
  FUZZ_CHECK(error == 0, fuzz::Quoted(bytes));
  ResetModel();
  FillModel(table);
  FUZZ_CHECK(CurrentModel() == interactive,
             "the models differ for " + fuzz::Quoted(bytes));
  return 0;
}
