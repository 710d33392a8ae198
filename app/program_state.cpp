#include "app/program_state.h"

#include "app/generate.h"
#include "app/model.h"
#include "app/reader.h"
#include "app/status.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/values.h"

void ResetProgramState() {
  // The channels close first, so that the host layer's counts start from 0
  // after their closing; a fault still armed cannot keep a file open, since
  // a failed close releases its handle all the same.
  ResetDisk();
  hostfs::Reset();
  ResetConsole();
  ResetCommandLine();
  ResetRandom();
  ResetSharedWords();
  ResetSelector();
  ResetModel();
  ResetReader();
  ResetStatusHeader();
  ResetGeneration();
}
