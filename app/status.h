// The three-row status header above the menu, the generation and the view.
#pragma once

void StatusHeader();
