// The table model filled from what the table core returns: a parsed table
// and the totals of its generation.
#pragma once

#include "table/parser.h"
#include "table/passes.h"

// Fills the table model as a load by the reader does: the title, the
// records, every entry's result and shares, cut to the model's widths; sets
// TableLoaded. Pre: the table has no load stop.
void FillModel(const SourceTable& table);

// The totals and the die into the model's header.
void SetModelTotals(const Totals& totals);
