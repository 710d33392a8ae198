// The table model filled from what the table core returns: a parsed table,
// and the ranges of a search or of a die of any size.
#pragma once

#include <vector>

#include "table/die_ranges.h"
#include "table/parser.h"
#include "table/passes.h"

// Fills the table model as a load by the reader does: the title, the
// records, every entry's result and shares, cut to the model's widths; sets
// TableLoaded. Pre: the table has no load stop.
void FillModel(const SourceTable& table);

// The totals and the die into the model's header.
void SetModelTotals(const Totals& totals);

// A completed generation: the totals, the bias and the ranges of the pass
// that settled. Pre: one range for each of the model's records.
void SetGeneratedModel(const Totals& totals, float bias,
                       const std::vector<PassRange>& ranges);

// A die of `sides` values with whole ranges, as a completed generation.
// Pre: one range for each of the model's records.
void SetModelDieRanges(int sides, const std::vector<DieRange>& ranges);
