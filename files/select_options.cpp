// The selector's options bar: abandon, another directory, back to the
// current directory, delete a file.
#include <algorithm>
#include <string>
#include <string_view>

#include "files/select_steps.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/field.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace {

constexpr int kFieldColumn = 36;
constexpr std::size_t kFieldBlanks = 21;

// A directory typed as the host names it ("/home/ann/My tables") is taken
// in its DOS form, drive and all, so that it is the directory a later call
// opens on, on its drive; anything else is a DOS directory, in upper case.
std::string TypedDirectory(const std::string& typed) {
  if (!typed.empty() && typed.front() == '/') {
    const std::string dos_form = DosFormOf(typed);
    if (!dos_form.empty()) return WithSeparator(dos_form);
  }
  return WithSeparator(UpperCase(typed));
}

// The field holds the directory and 21 blanks from column 36. It stays on
// row 22: a long directory moves it left, down to column 1, and one that
// the row cannot hold scrolls in it. The field grows as the user types past
// its end, so that a directory of any length can be typed, whatever the
// directory it starts with.
Next ChangeDiskSpec(Selection& selection) {
  ClearViewport();
  // The listing is only a help for typing; where it fails, it stops there.
  ResumeNext([&] { ListDirectory(selection.directory + "*."); });
  std::string text = selection.directory + std::string(kFieldBlanks, ' ');
  int row = 22;
  int column =
      std::max(1, std::min(kFieldColumn, kScreenColumns + 1 - TextWidth(text)));
  selection.directory =
      TypedDirectory(EditField(text, row, column, FieldLength::Growing));
  return Next::Scan;
}

Next MakeCurrentDirectory(Selection& selection) {
  selection.directory = WithSeparator(CurrentDirectory());
  return Next::Scan;
}

// A deletion that is refused or fails does not end the program: the user
// reads why and goes back to the list.
void ShowDeleteNotice(std::string_view message) {
  BlankRow(22);
  BlankRow(23);
  MoveCursor(22, 1);
  SetColour(kRed);
  Print(message);
  SetColour(kWhite);
  MoveCursor(23, 1);
  Print("Hit any key to continue", Ending::None);
  WaitChar();
}

// A typed name is a name or pattern of the listed directory: a drive, a
// separator or ".." would reach files that the list does not show.
bool LeavesTheDirectory(std::string_view answer) {
  return answer.find_first_of(":\\/") != std::string_view::npos ||
         answer.find("..") != std::string_view::npos;
}

// Asks in red, with "No! Don't!" current, saying how many files go.
bool ConfirmDeletion(const std::string& path, int count) {
  SetColour(kRed);
  if (path.find_first_of("*?") == std::string::npos)
    Print(LineWithPath("Delete file ", path, HiddenHostName(path)));
  else
    Print(LineWithPath(
        "Delete " + std::to_string(count) + (count == 1 ? " file " : " files "),
        path));
  ChoiceCode = 1;
  OptionBar("No! Don't!/Yes, do it");
  return WholeNumber(ChoiceCode) == 2;
}

Next DeleteAFile(Selection& selection) {
  BlankRow(21);
  BlankRow(22);
  BlankRow(23);
  const std::string answer =
      AskAfterPrompt(22, "Give number or name of file to delete ");
  if (answer.empty()) return Next::Page;

  selection.confirm = true;
  if (!IsFileNumber(answer) && LeavesTheDirectory(answer)) {
    ShowDeleteNotice("Only files of the listed directory can be deleted");
    return Next::Scan;
  }
  // The file is deleted in the listed directory, also in bare-name mode.
  const std::optional<std::string> path =
      PathFromAnswer(selection, answer, true);
  if (!path) return Next::Page;
  ClearAnswerRows();
  try {
    // Nothing that matches (File not found) is said before anything is asked.
    if (ConfirmDeletion(*path, CountMatching(*path))) DeleteMatching(*path);
  } catch (const RunTimeError& error) {
    ShowDeleteNotice(ErrorMessage(error.number()));
  }
  return Next::Scan;
}

}  // namespace

Next RunOptions(Selection& selection) {
  ChoiceCode = 1;
  OptionBar("Abandon/Change disk spec/Make disk spec CURDIR/Delete a file");
  switch (WholeNumber(ChoiceCode)) {
    case 1:
      return Next::Return;
    case 2:
      return ChangeDiskSpec(selection);
    case 3:
      return MakeCurrentDirectory(selection);
    case 4:
      return DeleteAFile(selection);
    default:  // PgUp, PgDn: back to the page
      return Next::Page;
  }
}
