/*
 * Sends results to standard output or, with -o, to a temporary file that takes the target's place
 * at the end. ResultWriter starts the replacement, Write fills it and Finish commits it; error_
 * keeps the first failure, which makes the later steps do nothing until Finish reports it.
 */
#include "app/cli_output.h"

#include "app/cli.h"
#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "table/export_formats.h"
#include "toolkit/run_error.h"

namespace cli {

bool ToTerminal(const Invocation& run) {
  return run.out_is_terminal && !WritesToFile(run.options);
}

// Keeps a reference to run, which must outlive the writer.
ResultWriter::ResultWriter(const Invocation& run) : run_(run) {
  if (!WritesToFile(run_.options)) return;
  // A temporary file beside the target holds the text until it is
  // complete; a signal on the way removes it.
  RunExitHooksOnEndingSignals();
  target_ = hostfs::HostTarget(*run_.options.output);
  error_ = target_.error;
  if (error_ == kOk) error_ = replacement_.Begin(target_);
}

void ResultWriter::Write(std::string_view bytes) {
  if (!WritesToFile(run_.options)) {
    run_.out.Write(bytes);
    return;
  }
  if (error_ == kOk) error_ = replacement_.Write(bytes);
}

int ResultWriter::Finish() {
  if (!WritesToFile(run_.options))
    return Flushed(run_) ? kExitSuccess : kExitTableFailed;
  const std::string& file = *run_.options.output;
  if (error_ == kOk) error_ = replacement_.Commit();
  // Runs after success and failure alike, and before left_behind() is asked for a file that could
  // not be removed.
  replacement_.Abandon();
  if (error_ == kOk) return kExitSuccess;
  run_.err << "dicewright: " << VisibleText(file) << ": "
           << ErrorMessage(error_);
  if (replacement_.replaced())
    run_.err << "; the file is written, but a crash may yet lose it";
  else
    run_.err << (target_.exists ? "; the file keeps its old contents"
                                : "; nothing was written");
  if (!replacement_.left_behind().empty())
    run_.err << "; the temporary file "
             << VisibleText(replacement_.left_behind())
             << " could not be removed";
  run_.err << "\n";
  return kExitTableFailed;
}

int WriteResult(const Invocation& run, std::string_view bytes) {
  ResultWriter writer(run);
  writer.Write(bytes);
  return writer.Finish();
}

// Writes to standard output are not checked one by one, so this flush is where their failure
// shows.
bool Flushed(const Invocation& run) {
  if (run.out.Flush()) return true;
  run.err << "dicewright: standard output: the write failed\n";
  return false;
}

}  // namespace cli
