// The whole program's state back as at program start: the console, the
// random generator, the shared words, the table model and the selector's
// memory. Screen tests and fuzz targets start every case from here.
#pragma once

#include "app/model.h"
#include "files/select.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/values.h"

inline void ResetProgramState() {
  ResetConsole();
  ResetRandom();
  ResetSharedWords();
  ResetModel();
  LastDirectory.clear();
}
