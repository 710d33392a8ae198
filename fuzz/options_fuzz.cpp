// The option bar and the option list on arbitrary option strings, settings
// and key sequences: the choice left in ChoiceCode is an option's number (or
// 98, 99 after the page keys) and ModeWord holds that option's text; the
// shared words the routine does not own keep their values; and a menu that
// fits where its caller put it changes no cell outside its own rows.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/script_device.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

std::vector<std::string> Split(const std::string& options) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = options.find('/', start);
    list.push_back(options.substr(
        start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) return list;
    start = slash + 1;
  }
}

std::size_t Longest(const std::vector<std::string>& list) {
  std::size_t longest = 0;
  for (const std::string& option : list)
    longest = std::max(longest, option.size());
  return longest;
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
  for (const std::string& option : list)
    if (option == text) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool bar = !(flags & 1);
  const char* modes[] = {"", "RADIO", "RANDOM", "SECRET"};
  const std::string mode = modes[(flags >> 1) & 3];
  const float choice = static_cast<float>(static_cast<int>(input.Byte()) - 20) /
                       ((flags & 8) ? 4.0f : 1.0f);
  const int top = input.Number(26);
  const int left = input.Number(81);
  const int radio = (flags & 16) ? input.Number(3) : 0;
  const float fg = static_cast<float>(input.Number(35));
  const float bg = static_cast<float>(input.Number(17));
  // Every fourth byte of the options a "/", so that lists grow long.
  std::string options = input.CountedText(120);
  if (flags & 32)
    for (std::size_t i = 3; i < options.size(); i += 4) options[i] = '/';
  const std::vector<std::string> keys = fuzz::KeysFrom(input.Rest());
  const std::vector<std::string> list = Split(options);
  const int n = static_cast<int>(list.size());

  fuzz::FreshState(keys);
  fuzz::FillScreen();
  ChoiceCode = choice;
  ModeWord = mode;
  KeyWord = "unchanged";
  if (!bar) {
    ListFg = fg;
    ListBg = bg;
  }
  const ScreenCells before = ScreenModel();
  bool ended = false;
  bool blanked = false;
  for (const std::string& key : keys) blanked = blanked || key == "+";
  try {
    if (bar)
      OptionBar(options);
    else
      OptionList(options, top, left, radio);
    ended = true;
  } catch (const RunTimeError& error) {
    // The console refuses a list placed off the screen or in colours it
    // does not have.
    FUZZ_CHECK(!bar && error.number() == 5,
               "error " + std::to_string(error.number()));
  } catch (const ProgramEnd&) {
  } catch (const ScriptExhausted&) {
  }
  fuzz::CheckConsole();
  if (!ended) return 0;

  const float code = ChoiceCode;
  FUZZ_CHECK(code == 98 || code == 99 ||
                 (code >= 1 && code <= static_cast<float>(n) &&
                  code == static_cast<float>(static_cast<int>(code))),
             "ChoiceCode " + std::to_string(code) + " of " + std::to_string(n));
  FUZZ_CHECK(Contains(list, ModeWord), "ModeWord " + fuzz::Quoted(ModeWord));
  if (code != 98 && code != 99)
    FUZZ_CHECK(ModeWord == list[static_cast<std::size_t>(code) - 1],
               "ModeWord of the choice");
  if (bar) {
    FUZZ_CHECK(KeyWord == "unchanged", "the bar set KeyWord");
  } else {
    FUZZ_CHECK(ListFg == 0 && ListBg == 0, "list colours stay");
    FUZZ_CHECK(KeyWord == "unchanged" || KeyWord == "" || KeyWord == "ESC" ||
                   KeyWord == "TAB" || KeyWord == "BACKTAB" || KeyWord == "F10",
               fuzz::Quoted(KeyWord));
  }

  // What stays untouched: the bar writes row 23 only (a radio bar that
  // runs on into the next rows excepted); a list that ends above the
  // viewport's bottom row, in columns it fits, writes its own rows only.
  if (mode == "RANDOM" && ended) {
    FUZZ_CHECK(fuzz::ChangedCells(before, ScreenModel()).empty(),
               "a random choice drew");
    return 0;
  }
  if (blanked || fuzz::HasScreenControl(options)) return 0;
  int first = 23;
  int last = 23;
  if (bar) {
    std::size_t columns = 0;
    for (const std::string& option : list)
      columns += option.size() + (mode == "RADIO" ? 5 : 1);
    if (mode == "RADIO" && Longest(list) > 0 && columns > 80) return 0;
  } else {
    const std::size_t width = radio != 0 ? Longest(list) : 0;
    const int right = width > 0 ? left + static_cast<int>(width) + 4 : left;
    if (top < 1 || top + n - 1 > 23 || left < 1 || right > 80) return 0;
    first = top;
    last = top + n - 1;
  }
  for (const auto& [r, c] : fuzz::ChangedCells(before, ScreenModel()))
    FUZZ_CHECK(r >= first && r <= last,
               "cell " + std::to_string(r) + "," + std::to_string(c) +
                   " changed, outside rows " + std::to_string(first) + " to " +
                   std::to_string(last));
  return 0;
}
