#include "app/generate.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core_model.h"
#include "app/model.h"
#include "app/status.h"
#include "app/text_memo.h"
#include "app/view.h"
#include "table/passes.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

const int kTooRare = RegisterErrorMessage(
    kTooRareError,
    "Rarest result too rare for an exact table (die above d10000000)");
// Raised with a message that names the entry.
const int kNoShares = RegisterErrorMessage(
    kNoSharesError, "Every result needs more than 0 shares");

// MODIFY stays the same for pass after pass.
TextMemo g_modify_form(NumberForm);

// A pass is a function of the bias and MODIFY alone while a search runs, so
// a search that comes back to a state it has been in swings through the
// same passes for ever. Each pass is kept by its state; once a state comes
// round again, the passes are shown from here, one a frame, without being
// computed again, and the wait for a key after each of them uses no CPU.
using PassState = std::pair<std::uint32_t, std::uint32_t>;  // bias, MODIFY
std::map<PassState, PassOutcome> g_passes_seen;
// Enough for any swing of a real table; past it the passes are computed.
constexpr std::size_t kPassesKept = 4096;
// The last pass was shown from memory.
bool g_in_swing = false;
// The last + or - was taken after a pass shown from memory, and no swing has
// begun since.
bool g_keyed_in_swing = false;

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The kept states of the swing through `start`, in their order from it;
// empty where one of them is not kept.
std::vector<PassState> SwingThrough(PassState start) {
  std::vector<PassState> swing{start};
  for (;;) {
    const auto kept = g_passes_seen.find(swing.back());
    if (kept == g_passes_seen.end() || kept->second.settled) return {};
    const PassState next{Bits(kept->second.bias), start.second};
    if (next == start) return swing;
    if (swing.size() == g_passes_seen.size()) return {};
    swing.push_back(next);
  }
}

// Computed passes run thousands to a frame, so the one that a key follows is
// a matter of microseconds. A swing that a key typed during the last one
// began starts at the state that the clock's microseconds pick among its
// own: begun in step with the key, it would meet a user who types at a
// steady pace with the same pass at every press, and presses after one of
// the passes may never settle it.
PassState SwingEntry(PassState state) {
  const std::vector<PassState> swing = SwingThrough(state);
  if (swing.empty()) return state;
  const auto microseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count();
  return swing[static_cast<std::size_t>(microseconds) % swing.size()];
}

int Records() { return WholeNumber(TableHeader.records); }

std::vector<float> ModelShares() {
  std::vector<float> shares;
  const int records = Records();
  for (int i = 1; i <= records; ++i) shares.push_back(EntryTable[i].shares);
  return shares;
}

Totals ModelTotals() {
  const TableHeaderRecord& header = TableHeader;
  return {header.totalShares, header.maxShares, header.minShares, header.one,
          header.die};
}

// A table with a bad share is refused before anything of it changes,
// naming the first such entry.
void CheckShares(const std::vector<float>& shares) {
  const int bad = FirstBadShare(shares);
  if (bad < 0) return;
  const TableEntry& entry = EntryTable[static_cast<std::size_t>(bad) + 1];
  std::string text = "Entry " + std::to_string(bad + 1);
  if (const std::string result = entry.result.Trimmed(); !result.empty())
    text += " (" + result + ")";
  throw RunTimeError(kNoShares, kGenerationModule,
                     text + " " + BadShareText(entry.shares));
}

// Each larger die is written as it is tried.
void SetTotalsAndDie(const std::vector<float>& shares) {
  Totals totals = TotalsOf(shares);
  ChooseDie(totals, [](float die) { Print(die); });
  SetModelTotals(totals);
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

float StartGeneration() {
  const std::vector<float> shares = ModelShares();
  CheckShares(shares);
  SetTotalsAndDie(shares);
  ShowHelp();
  g_passes_seen.clear();
  g_in_swing = false;
  g_keyed_in_swing = false;
  TableHeader.bias = kStartBias;
  return kStartModify;
}

PassResult RunPass(float& modify) {
  PassState state{Bits(TableHeader.bias), Bits(modify)};
  if (!g_in_swing && g_keyed_in_swing && g_passes_seen.contains(state)) {
    state = SwingEntry(state);
    TableHeader.bias = std::bit_cast<float>(state.first);
    g_keyed_in_swing = false;
  }
  StatusHeader();
  const auto seen = g_passes_seen.find(state);
  const bool swinging = seen != g_passes_seen.end();
  g_in_swing = swinging;
  PassOutcome computed;
  const PassOutcome* kept = swinging ? &seen->second : nullptr;
  if (!swinging) {
    computed =
        RangePass(ModelShares(), ModelTotals(), TableHeader.bias, modify);
    if (g_passes_seen.size() < kPassesKept)
      kept = &g_passes_seen.emplace(state, std::move(computed)).first->second;
  }
  const PassOutcome& pass = kept != nullptr ? *kept : computed;
  for (std::size_t i = 0; i < pass.ranges.size(); ++i) {
    EntryTable[i + 1].low = pass.ranges[i].low;
    EntryTable[i + 1].high = pass.ranges[i].high;
  }
  if (pass.settled) return PassResult::Succeeded;
  TableHeader.bias = pass.bias;

  MoveCursor(5, 1);
  Print("TOP", Ending::None);
  Print(pass.top, Ending::Zone);
  Print("BIAS", Ending::None);
  Print(TableHeader.bias, Ending::Zone);
  Print("MODIFY", Ending::None);
  Print(g_modify_form(modify));

  // Case counts here: q goes on, s stops like S.
  const std::string key = swinging ? KeyAfterFrame() : PollKey();
  if (key == "+" || key == "-") {
    modify = ModifyAfterKey(modify, key[0]);
    g_keyed_in_swing = swinging;
  } else if (key == "Q") {
    ClearViewport();
    EndProgram();
  } else if (key == "S" || key == "s") {
    return PassResult::Stopped;
  }
  return PassResult::GoOn;
}

void ResetGeneration() {
  g_modify_form.Clear();
  g_passes_seen.clear();
  g_in_swing = false;
  g_keyed_in_swing = false;
}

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
