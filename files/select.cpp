#include "files/select.h"

#include <algorithm>

#include "files/descriptions.h"
#include "files/select_steps.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/field.h"
#include "toolkit/prompts.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

std::string LastDirectory;

void ResetSelector() { LastDirectory.clear(); }

namespace {

constexpr int kPageSize = 14;
constexpr std::size_t kMaxFiles = 305;
// Columns 21 to 80: a longer description would wrap and push the listing
// out from under the option list.
constexpr int kDescriptionRoom = 60;
// "..." and an 8.3 name: what a confirmation keeps of a path beside the
// host name of its file.
constexpr int kLeastPathRoom = 15;
constexpr int kDescriptionColumn = 21;
// Columns 60 to 79 of the totals row.
constexpr int kDirectoryRoom = 20;
constexpr const char* kDrives =
    "A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z";

void ChooseDrive(Selection& selection) {
  ResetViewport();
  ClearViewport();
  ShowTitle(selection.title, 3, kGreen);
  SetColour(kWhite);
  MoveCursor(20, 1);
  Print("Select disk drive");
  const std::string& directory = selection.directory;
  const char drive =
      directory.empty() ? '\0' : UpperCase(directory.substr(0, 1))[0];
  ChoiceCode =
      drive >= 'A' && drive <= 'Z' ? static_cast<float>(drive - 'A' + 1) : 0;
  OptionBar(kDrives);
  // PgUp and PgDn choose the current letter as Enter does.
  if (directory.empty() || ModeWord != directory.substr(0, 1))
    selection.directory = ModeWord + ":\\";
}

void WarnTooManyFiles() {
  ClearViewport();
  Print("WARNING: Only", Ending::None);
  Print(static_cast<float>(kMaxFiles), Ending::None);
  Print("files read in; remainder ignored");
  Pause(2);
  // The key that cut the pause short is taken, so that it does not stop the
  // listing that follows.
  PollKey();
}

// Neighbour exchanges in passes from the first entry; each pass ends where
// the previous one made its last exchange.
void SortEntries(std::vector<FileEntry>& files) {
  std::size_t bound = files.size();
  while (bound > 1) {
    std::size_t last_exchange = 0;
    for (std::size_t i = 1; i < bound; ++i) {
      if (files[i].name < files[i - 1].name) {
        std::swap(files[i], files[i - 1]);
        last_exchange = i;
      }
    }
    bound = last_exchange;
  }
}

// Control codes would move the cursor or clear the screen in the middle of
// the listing; they show as blanks. The cut is at a whole character.
std::string ShownDescription(std::string_view description) {
  std::string shown(
      description.substr(0, FitWidth(description, kDescriptionRoom)));
  for (char& ch : shown) {
    const unsigned char code = static_cast<unsigned char>(ch);
    if (code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31))
      ch = ' ';
  }
  return shown;
}

// A file that the host keeps under another name than its DOS name (more
// than its case) is named by it too, before its description: the aliases
// MYTABL~1.TIN and MYTABL~2.TIN tell the user nothing.
std::string DescriptionColumn(const FileEntry& entry) {
  if (entry.host_name.empty() || UpperCase(entry.host_name) == entry.name)
    return entry.description;
  if (TrimRight(entry.description).empty()) return entry.host_name;
  return entry.host_name + "  " + entry.description;
}

// Prints entries first..last from row 4 until a key arrives; returns how
// many were printed and appends their numbers to the option string.
int ListEntries(Selection& selection, int last, std::string& options) {
  int shown = 0;
  for (int number = selection.first; number <= last; ++number) {
    if (!PollKey().empty()) {
      SetColour(kRed);
      Print("-- Listing aborted --");
      break;
    }
    FileEntry& entry = selection.files[number - 1];
    if (entry.description.empty()) {
      if (!selection.descriptions)
        selection.descriptions.emplace(selection.directory);
      entry.description =
          selection.descriptions->Of({entry.name, entry.host_name});
      if (entry.description == "NEW" || entry.description == "NO FILE")
        entry.description.clear();
    }
    SetColour(kGreen);
    PrintFormatted(kScreen, "###  ", static_cast<float>(number), Ending::None);
    SetColour(kWhite);
    PrintFormatted(kScreen, "\\             \\", entry.name, Ending::None);
    Print(ShownDescription(DescriptionColumn(entry)));
    ++shown;
    options += NumberText(static_cast<float>(number)) + "/";
  }
  return shown;
}

// Where the files would be, beside the options: a directory that is not
// there, by name, so that the user knows to choose another.
void ShowMissing(std::string_view directory) {
  constexpr std::string_view kLead = "Directory not found: ";
  SetColour(kRed);
  MoveCursor(4, kDescriptionColumn);
  Print(std::string(kLead) +
        ByItsEnd(directory, kDescriptionRoom - TextWidth(kLead)));
  SetColour(kWhite);
}

void ShowTotals(const Selection& selection) {
  SetColour(kWhite);
  MoveCursor(22, 1);
  Print("Total files: ", Ending::None);
  SetColour(kCyan);
  Print(static_cast<float>(selection.files.size()));
  MoveCursor(22, 60);
  Print(ByItsEnd(selection.directory, kDirectoryRoom));
  SetColour(kWhite);
}

// A new file is named by a DOS name: a letter beyond ASCII has no place in
// one, and is refused with a word rather than dropped.
std::string AskNewName() {
  for (;;) {
    BlankRow(23);
    const std::string name = AskAfterPrompt(23, "Give new filename: ");
    BlankRow(24);
    if (IsAscii(name)) return name;
    MoveCursor(24, 1);
    SetColour(kRed);
    Print("A file name takes no letters beyond A to Z", Ending::None);
    SetColour(kWhite);
  }
}

int LastPageStart(int count) {
  return count == 0 ? 1 : (count - 1) / kPageSize * kPageSize + 1;
}

// Shows pages until the user gives an answer: a number, a name, or "?".
std::string Browse(Selection& selection) {
  for (;;) {
    const int count = static_cast<int>(selection.files.size());
    if (selection.first > count) selection.first = 1;
    const int last = std::min(selection.first + kPageSize - 1, count);

    ClearViewport();
    ShowTitle(selection.title, 1, kGreen);
    SetColour(kCyan);
    MoveCursor(3, 1);
    Print("Num  File           Description (if any)");
    SetColour(kWhite);
    std::string options;
    const int shown = ListEntries(selection, last, options);
    if (selection.missing) ShowMissing(selection.directory);
    ShowTotals(selection);

    options += "ENTER NEW FILENAME/OPTIONS/PAGE ON";
    ChoiceCode = count == 0 ? 1.0f : static_cast<float>(shown + 3);
    ListFg = kGreen;
    OptionList(options, 4, 2, 0);
    SetColour(kWhite);

    const int choice = WholeNumber(ChoiceCode);
    if (choice == kChoicePgUp) {
      selection.first = selection.first > kPageSize
                            ? selection.first - kPageSize
                            : LastPageStart(count);
      continue;
    }
    std::string answer;
    if (choice == shown + 2)
      answer = "?";
    else if (choice == shown + 1)
      answer = AskNewName();
    else if (choice != shown + 3 && choice != kChoicePgDn)
      answer = TrimLeft(ModeWord);
    if (!answer.empty()) return answer;
    selection.first = last + 1;
  }
}

}  // namespace

std::string ByItsEnd(std::string_view text, int room) {
  int width = TextWidth(text);
  if (width <= room) return std::string(text);
  // The end begins at a whole character: one wide character too many leaves
  // a column unused.
  std::size_t at = 0;
  for (; width > room - 3; at += CharacterAt(text, at).size)
    width -= CharacterWidth(CharacterAt(text, at).code);
  return "..." + std::string(text.substr(at));
}

std::string LineWithPath(std::string_view lead, std::string_view path,
                         std::string_view host_name) {
  const int room = kScreenColumns - TextWidth(lead);
  if (host_name.empty()) return std::string(lead) + ByItsEnd(path, room);
  // The end of the path keeps the DOS name, which the listing showed; the
  // host name says which file that is, and is cut only where even "..." and
  // the DOS name leave it too little.
  const int note = TextWidth(host_name) + 3;  // " (" and ")"
  const std::string shown =
      ByItsEnd(path, std::max(kLeastPathRoom, room - note));
  return std::string(lead) + shown + " (" +
         ByItsEnd(host_name, room - TextWidth(shown) - 3) + ")";
}

std::string HiddenHostName(std::string_view path) {
  const FileNames names = NamesOf(path);
  const std::size_t split = path.find_last_of("\\/:");
  const std::string_view shown =
      split == std::string_view::npos ? path : path.substr(split + 1);
  if (names.host_name == shown || UpperCase(names.host_name) == names.dos_name)
    return "";
  return names.host_name;
}

std::string WithSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

std::string AskAfterPrompt(int row, std::string_view prompt) {
  MoveCursor(row, 1);
  Print(prompt, Ending::None);
  std::string text(8, ' ');
  int field_row = 0;
  int field_column = 0;
  return EditField(text, field_row, field_column);
}

void BlankRow(int row) {
  MoveCursor(row, 1);
  Print(std::string(kScreenColumns, ' '));
}

void ClearAnswerRows() {
  BlankRow(21);
  BlankRow(22);
  MoveCursor(21, 1);
}

void ScanDirectory(Selection& selection) {
  ClearViewport();
  ShowTitle(selection.title, 3, kGreen);
  SetColour(kWhite);
  selection.files.clear();
  selection.descriptions.reset();
  const std::string pattern = selection.directory + "*." + selection.extension;
  for (std::string name = FirstMatch(pattern); !name.empty();
       name = NextMatch()) {
    if (selection.files.size() == kMaxFiles) {
      WarnTooManyFiles();
      break;
    }
    selection.files.push_back({name, "", MatchHostName()});
  }
  SortEntries(selection.files);
  selection.missing =
      selection.files.empty() && DirectoryMissing(selection.directory);
  selection.first = 1;
}

bool IsFileNumber(std::string_view answer) {
  return !answer.empty() &&
         std::string_view("1234567890").find(answer.front()) !=
             std::string_view::npos;
}

std::optional<std::string> PathFromAnswer(const Selection& selection,
                                          std::string_view answer,
                                          bool with_directory) {
  std::string name;
  if (IsFileNumber(answer)) {
    const float value = NumberValue(answer);
    const float count = static_cast<float>(selection.files.size());
    // Far outside the list before it is rounded, where it could overflow.
    if (!(value >= 0.0f && value <= count + 1.0f)) return std::nullopt;
    const int number = WholeNumber(value);
    if (number < 1 || number > static_cast<int>(selection.files.size()))
      return std::nullopt;
    name = selection.files[number - 1].name;
  } else {
    name = LowerCase(std::string(answer) + "." + selection.extension);
  }
  return with_directory ? selection.directory + name : name;
}

// A host name is anyone's bytes: its control codes show as pictures instead
// of moving the cursor over the rows around the question.
void ConfirmPath(std::string& path) {
  // A listed name is upper case; a typed one may still name a file that is
  // there, and that file is replaced as surely as a listed one.
  if (path == UpperCase(path) || FileExists(path)) {
    SetColour(kRed);
    PrintVerbatim(LineWithPath("Overwrite file ", path, HiddenHostName(path)));
    ChoiceCode = 1;
  } else {
    SetColour(kGreen);
    PrintVerbatim(LineWithPath("Create file ", path, HiddenHostName(path)));
    ChoiceCode = 2;
  }
  OptionBar("No! Don't!/Yes, do it");
  if (WholeNumber(ChoiceCode) != 2) path.clear();
}

std::string SelectFile(std::string_view title, std::string_view start_directory,
                       std::string_view extension, std::string_view confirm) {
  Selection selection;
  selection.title = title;
  selection.extension = extension;
  selection.confirm = UpperCase(confirm) == "Y";
  if (LastDirectory.empty()) LastDirectory = start_directory;
  selection.directory = LastDirectory;
  if (!selection.directory.empty())
    selection.directory = WithSeparator(selection.directory);
  selection.bare_name = ModeWord == "FILEONLY";

  ChooseDrive(selection);
  for (;;) {
    ScanDirectory(selection);
    for (Next next = Next::Page; next == Next::Page;) {
      const std::string answer = Browse(selection);
      if (answer.front() == '?') {
        next = RunOptions(selection);
        if (next == Next::Return) return "";
        continue;
      }
      std::optional<std::string> path =
          PathFromAnswer(selection, answer, !selection.bare_name);
      if (!path) continue;
      ClearAnswerRows();
      if (selection.confirm) ConfirmPath(*path);
      if (!path->empty()) LastDirectory = selection.directory;
      return *path;
    }
  }
}
