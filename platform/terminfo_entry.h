// The terminal's terminfo entry, read once for the whole session from the
// compiled entries on the host: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then
// /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
#pragma once

#include <optional>
#include <string>

// Makes the entry of `type` the current one; false when there is no such
// entry, or `type` is no plain name.
bool LoadTerminfoEntry(const char* type);

// Frees the current entry.
void FreeTerminfoEntry();

// The current entry's capabilities: a string (nothing where it lacks one),
// a flag, a number (-1 where it lacks one).
std::optional<std::string> TerminfoCapability(const char* name);
bool TerminfoFlag(const char* name);
int TerminfoNumber(const char* name);
