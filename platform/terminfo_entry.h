// The terminal's terminfo entry, read once for the whole session by the
// terminfo library (setupterm), which finds it where every terminal program
// does. The library's header defines a macro for every capability name, so
// it stays in terminfo_entry.cpp alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Makes the entry of `type` the current one, for the terminal open on `fd`;
// false, with no entry current, when there is no such entry.
bool LoadTerminfoEntry(const char* type, int fd);

// Frees the current entry.
void FreeTerminfoEntry();

// The current entry's capabilities: a string (nothing where it lacks one or
// cancels it), a flag, a number (-1 where it lacks one). Extended names
// (kHOM5, kLFT5) are found as the standard ones are.
std::optional<std::string> TerminfoCapability(const char* name);
bool TerminfoFlag(const char* name);
int TerminfoNumber(const char* name);

// `capability` with up to two parameters put in by the library's parameter
// language ("%p1%d", "%?...%t...%e...%;"); "" where it cannot.
std::string WithTerminfoParameters(const std::string& capability, int first,
                                   int second = 0);

// A string capability without its padding marks ("$<5>"), which only the
// library's output routines understand; "" where the entry lacks it. With
// parameters, they are put in.
std::string TerminfoString(const char* name);
std::string TerminfoString(const char* name, int first, int second);
