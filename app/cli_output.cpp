#include "app/cli_output.h"

#include <ostream>

#include "app/cli.h"
#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "table/export_formats.h"
#include "toolkit/run_error.h"

namespace cli {

bool ToTerminal(const Invocation& run) {
  return run.out_is_terminal && !WritesToFile(run.options);
}

int WriteResult(const Invocation& run, const std::string& bytes) {
  if (!WritesToFile(run.options)) {
    run.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Flushed(run) ? kExitSuccess : kExitTableFailed;
  }
  const std::string& file = *run.options.output;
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
  run.err << "dicewright: " << VisibleText(file) << ": " << ErrorMessage(error);
  if (replacement.replaced())
    run.err << "; the file is written, but a crash may yet lose it";
  else
    run.err << (target.exists ? "; the file keeps its old contents"
                              : "; nothing was written");
  if (!replacement.left_behind().empty())
    run.err << "; the temporary file " << VisibleText(replacement.left_behind())
            << " could not be removed";
  run.err << "\n";
  return kExitTableFailed;
}

bool Flushed(const Invocation& run) {
  run.out.flush();
  if (run.out) return true;
  run.err << "dicewright: standard output: the write failed\n";
  return false;
}

}  // namespace cli
