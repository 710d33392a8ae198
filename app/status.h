// The three-row status header above the menu, the generation and the view.
#pragma once

void StatusHeader();
// The header's memos of its texts forget them, as at program start.
void ResetStatusHeader();
