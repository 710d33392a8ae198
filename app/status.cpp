#include "app/status.h"

#include <string>
#include <string_view>

#include "app/model.h"
#include "app/text_memo.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/values.h"

namespace {

constexpr int kLabelColour = kWhite;
constexpr int kValueColour = kCyan;

void Label(std::string_view text) {
  SetColour(kLabelColour);
  Print(text, Ending::None);
}

// Printing a number's form is printing the number.
void Value(const std::string& number_form) {
  SetColour(kValueColour);
  Print(number_form, Ending::None);
}

void Value(std::string_view template_text, float number, Ending ending) {
  SetColour(kValueColour);
  PrintFormatted(kScreen, template_text, number, ending);
}

TextMemo g_title([](float version) {
  return "Dicewright v" + NumberText(version);
});
TextMemo g_records_form(NumberForm);
TextMemo g_shares_form(NumberForm);
const std::string kRule(kScreenColumns, '-');

}  // namespace

void ResetStatusHeader() {
  g_title.Clear();
  g_records_form.Clear();
  g_shares_form.Clear();
}

void StatusHeader() {
  ShowTitle(g_title(ProgramVersion), 1, kGreen);

  // Row 2 is written over, not cleared: a shorter line leaves the end of a
  // longer earlier one standing.
  Label("Rcds: ");
  Value(g_records_form(TableHeader.records));
  Label("Shares: ");
  Value(g_shares_form(TableHeader.totalShares));
  Label("Bias: ");
  Value(" ##.#### ", TableHeader.bias, Ending::None);
  Label("One: ");
  Value(" ###.#### ", TableHeader.one, Ending::None);
  Label("Die: ");
  Value("d####", TableHeader.die, Ending::Line);
  SetColour(kLabelColour);

  // A line of exactly 80 characters: its line end moves to row 4 only.
  Print(kRule);
}
