// The steps of one SelectFile call, shared by the listing (select.cpp) and
// the options bar with its disk operations (select_options.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/descriptions.h"

struct FileEntry {
  std::string name;         // 8.3, upper case, as the directory search gave it
  std::string description;  // cached; "" until read, or blank
  std::string host_name;    // as the host spells it: "My table.tin"
};

// The state of one call.
struct Selection {
  std::string title;
  std::string extension;
  std::string directory;  // ends in "\" once the drive is chosen
  bool confirm = false;  // the deletion switches it on for the rest of the call
  bool bare_name = false;
  std::vector<FileEntry> files;
  bool missing = false;  // the directory scanned is not there
  int first = 1;         // the first entry of the page
  // The directory's descriptions, read at the first page of a scan.
  std::optional<DirectoryDescriptions> descriptions;
};

// Where the call goes after the options bar.
enum class Next { Scan, Page, Return };

// Reads the directory afresh, sorted, from page 1.
void ScanDirectory(Selection& selection);

// True when the answer picks a listed file by its number: it starts with a
// digit.
bool IsFileNumber(std::string_view answer);

// The path an answer names: a listed file by its number, or a typed name
// with the extension in lower case; with_directory puts the directory in
// front. None for a number that no entry has.
std::optional<std::string> PathFromAnswer(const Selection& selection,
                                          std::string_view answer,
                                          bool with_directory);

// Blanks rows 21 and 22 and puts the cursor on row 21, column 1.
void ClearAnswerRows();

// Asks "Overwrite file " (red, "No! Don't!" current) for a listed file or
// one that exists, else "Create file " (green, "Yes, do it" current); clears
// the path unless the user says "Yes, do it".
void ConfirmPath(std::string& path);

// Blanks the row (80 blanks with a line end from column 1).
void BlankRow(int row);

// Prints the prompt at row, column 1 and lets the user edit 8 blanks right
// after it; the answer without trailing blanks.
std::string AskAfterPrompt(int row, std::string_view prompt);

// The options bar and its actions. Abandon gives Next::Return.
Next RunOptions(Selection& selection);

// "\" appended when the directory does not end in one.
std::string WithSeparator(std::string directory);

// The text as `room` columns hold it: whole, or its end after "..." when it
// is wider, since the end of a path names the file and its directory.
// Pre: room >= 3.
std::string ByItsEnd(std::string_view text, int room);

// The lead followed by the path on one row of the screen, the path shown by
// its end where the row cannot hold it all; a host name follows in
// parentheses, and the path gives way to it first, down to its last 12
// columns. Pre: the lead leaves at least 3 columns, and 21 with a host name.
std::string LineWithPath(std::string_view lead, std::string_view path,
                         std::string_view host_name = "");

// The name the host keeps the file of the path under, where the path does
// not show it: "My table.tin" for T:\MYTABL~1.TIN; "" for a file whose host
// name is its DOS name in either case, and for a name that is not there.
std::string HiddenHostName(std::string_view path);
