// The selector's options bar: abandon, another directory, back to the
// current directory, delete a file.
#include <algorithm>
#include <string>

#include "files/select_steps.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/field.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

constexpr int kFieldColumn = 36;
constexpr std::size_t kFieldBlanks = 21;
constexpr std::size_t kRowWidth = kScreenColumns;

// The field holds the directory and 21 blanks from column 36. It stays on
// row 22: a long directory moves it left, then loses blanks (and a directory
// of more than 80 characters its end) so that it ends by column 80.
Next ChangeDiskSpec(Selection& selection) {
  ClearViewport();
  // The listing is only a help for typing; where it fails, it stops there.
  ResumeNext([&] { ListDirectory(selection.directory + "*."); });
  std::string text = selection.directory + std::string(kFieldBlanks, ' ');
  text.resize(std::min(text.size(), kRowWidth));
  int row = 22;
  int column = std::min(kFieldColumn, static_cast<int>(kRowWidth - text.size()) + 1);
  selection.directory = WithSeparator(UpperCase(EditField(text, row, column)));
  return Next::Scan;
}

Next MakeCurrentDirectory(Selection& selection) {
  selection.directory = WithSeparator(CurrentDirectory());
  return Next::Scan;
}

// A deletion that fails does not end the program: the user reads why and
// goes back to the list.
void ShowDeleteFailure(const RunTimeError& error) {
  BlankRow(22);
  BlankRow(23);
  MoveCursor(22, 1);
  SetColour(kRed);
  Print(ErrorMessage(error.number()));
  SetColour(kWhite);
  MoveCursor(23, 1);
  Print("Hit any key to continue", Ending::None);
  WaitChar();
}

Next DeleteAFile(Selection& selection) {
  BlankRow(21);
  BlankRow(22);
  BlankRow(23);
  const std::string answer =
      AskAfterPrompt(22, "Give number or name of file to delete ");
  if (answer.empty())
    return Next::Page;

  selection.confirm = true;
  // The file is deleted in the listed directory, also in bare-name mode.
  std::optional<std::string> path = PathFromAnswer(selection, answer, true);
  if (!path)
    return Next::Page;
  ClearAnswerRows();
  ConfirmPath(*path);
  if (!path->empty()) {
    try {
      DeleteMatching(*path);
    } catch (const RunTimeError& error) {
      ShowDeleteFailure(error);
    }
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
