// The die-range generation with its live bias search.
#pragma once

void GenerateRanges();
