#include "app/generate.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "app/generate_pass.h"
#include "app/model.h"
#include "app/status.h"
#include "app/text_memo.h"
#include "app/view.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kModule = "GENERATE";
// The step by which + and - change MODIFY: the single nearest to 0.0005.
constexpr float kModifyStep = 0.0005f;
const int kTooRare = RegisterErrorMessage(
    kTooRareError,
    "Rarest result too rare for an exact table (die above d10000000)");
// Raised with a message that names the entry.
const int kNoShares = RegisterErrorMessage(
    kNoSharesError, "Every result needs more than 0 shares");

using Extended = long double;

// MODIFY stays the same for pass after pass.
TextMemo g_modify_form(NumberForm);

// Formulas run in extended precision and are rounded to a single where they
// are stored; a result beyond the singles' range is an overflow.
float Store(Extended value) {
  if (std::fabs(value) > static_cast<Extended>(FLT_MAX))
    RaiseError(kOverflow, kModule);
  return static_cast<float>(value);
}

Extended X(float value) { return static_cast<Extended>(value); }

// A table with a bad share is refused before anything of it changes,
// naming the first such entry.
void CheckShares() {
  const int records = WholeNumber(TableHeader.records);
  for (int i = 1; i <= records; ++i) {
    const TableEntry& entry = EntryTable[i];
    if (!IsBadShare(entry.shares)) continue;
    std::string text = "Entry " + std::to_string(i);
    if (const std::string result = entry.result.Trimmed(); !result.empty())
      text += " (" + result + ")";
    throw RunTimeError(kNoShares, kModule,
                       text + " " + BadShareText(entry.shares));
  }
}

void SetTotals() {
  TableHeaderRecord& header = TableHeader;
  header.totalShares = 0;
  header.maxShares = 0;
  header.minShares = 100;
  const int records = WholeNumber(header.records);
  for (int i = 1; i <= records; ++i) {
    const float shares = EntryTable[i].shares;
    if (shares > header.maxShares) header.maxShares = shares;
    if (shares < header.minShares) header.minShares = shares;
    header.totalShares = Store(X(shares) + X(header.totalShares));
  }
}

// The smallest power of ten from 10 up that gives the smallest share at
// least one die value; each larger die is written as it is tried. A share
// that is too small beside the total stops before a die past kLargestDie.
// Pre: every share is above 0.
void ChooseDie() {
  TableHeaderRecord& header = TableHeader;
  header.die = 10;
  for (;;) {
    if (header.totalShares == 0) RaiseError(kDivisionByZero, kModule);
    header.one = Store(X(header.die) / X(header.totalShares));
    // The unrounded product decides, not its single.
    if (X(header.one) * X(header.minShares) >= 1) return;
    header.die = Store(X(header.die) * 10);
    if (header.die > kLargestDie) RaiseError(kTooRare, kModule);
    Print(header.die);
  }
}

void ShowHelp() {
  ClearViewport();
  MoveCursor(10, 1);
  Print(
      "If the value of TOP oscillates without producing a result, press + or "
      "-");
  Print(
      "to alter the value of MODIFY. If this still does not help, press S to "
      "stop,");
  Print("re-edit and change some share values.");
}

}  // namespace

std::string BadShareText(float shares) {
  return "has " + TrimLeft(NumberText(shares)) +
         " shares; every result needs more than 0";
}

float StartGeneration() {
  CheckShares();
  SetTotals();
  ChooseDie();
  ShowHelp();
  TableHeader.bias = 1.0f;
  return 0.5f;
}

PassResult RunPass(float& modify) {
  TableHeaderRecord& header = TableHeader;
  StatusHeader();

  const int records = WholeNumber(header.records);
  for (int i = 1; i <= records; ++i) {
    TableEntry& entry = EntryTable[i];
    entry.low = Store(X(EntryTable[i - 1].high) + 1);
    entry.high = Store((X(entry.low) + X(entry.shares) * X(header.one)) +
                       X(header.bias));
  }

  const float top = EntryTable[records].high;
  const float d = Store(X(Floor(top)) - X(header.die));
  if (d == 0) return PassResult::Succeeded;
  header.bias = d > 0 ? Store(X(header.bias) - X(modify))
                      : Store(X(modify) + X(header.bias));

  MoveCursor(5, 1);
  Print("TOP", Ending::None);
  Print(top, Ending::Zone);
  Print("BIAS", Ending::None);
  Print(header.bias, Ending::Zone);
  Print("MODIFY", Ending::None);
  Print(g_modify_form(modify));

  // Case counts here: q goes on, s stops like S.
  const std::string key = PollKey();
  if (key == "+") {
    modify = Store(X(modify) + X(kModifyStep));
  } else if (key == "-") {
    modify = Store(X(modify) - X(kModifyStep));
  } else if (key == "Q") {
    ClearViewport();
    EndProgram();
  } else if (key == "S" || key == "s") {
    return PassResult::Stopped;
  }
  return PassResult::GoOn;
}

void ResetGeneration() { g_modify_form.Clear(); }

void GenerateRanges() {
  float modify = StartGeneration();
  PassResult result = PassResult::GoOn;
  while (result == PassResult::GoOn) result = RunPass(modify);
  // The passes reach the terminal only once a frame; the last one must show.
  PresentScreen();
  if (result == PassResult::Stopped) return;

  // The header left the cursor at the start of row 4.
  PrintLine();
  PrintLine();
  Print("Successful completion");
  TableGenerated = 1;
  // A write from the view that fails must not cost the table just made.
  KeepModel();
  // A key that ends the pause stays waiting for the view's option bar.
  Pause(2);
  ViewTable();
}
