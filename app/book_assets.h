// The style sheet and the script that a book carries, built into the
// program with their digests; the script is empty where the program was
// built without emscripten.
#pragma once

#include "table/book_page.h"

BookAssets BookPageAssets();
