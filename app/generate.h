// The die-range generation with its live bias search.
#pragma once

void GenerateRanges();
// The generation's memo of MODIFY's text forgets it, as at program start.
void ResetGeneration();
