// The terminal's terminfo entry, read once for the whole session. The
// entry's header defines a macro for every capability name, so it stays
// in this file alone.
#pragma once

// Makes the entry of `type` the current one, for the terminal open on
// `fd`; false when there is no such entry.
bool LoadTerminfoEntry(const char* type, int fd);

// Frees the current entry.
void FreeTerminfoEntry();
