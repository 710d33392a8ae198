// The markup decoder on any bytes: a decoded text holds no control that a
// terminal would act on unless the markup held it as it stands, a tab
// excepted; an entity takes no more bytes than there are and stands for one
// character; and a text escaped for a page reads back as itself.
#include <string>

#include "fuzz/fuzz_support.h"
#include "table/export_formats.h"
#include "table/markup_text.h"
#include "toolkit/text.h"

namespace {

// Each control of the decoded text stands in the markup as it is.
void CheckNoNewControl(std::string_view decoded, std::string_view markup,
                       const char* routine) {
  ForEachCharacter(decoded, [&](char32_t code, std::string_view bytes) {
    if (code == '\t' || !IsTerminalControl(code)) return;
    FUZZ_CHECK(markup.find(bytes) != std::string_view::npos,
               std::string(routine) + " made " + VisibleControl(code) + " of " +
                   fuzz::Quoted(markup));
  });
}

bool HasStrayByte(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).size)
    if (IsStrayByte(text, at)) return true;
  return false;
}

bool HasCollapsingSpace(std::string_view text) {
  return text.empty() || text.front() == ' ' || text.back() == ' ' ||
         text.find("  ") != std::string_view::npos ||
         text.find_first_of("\t\n\r\f") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Markup comes from UTF-8 files: a stray byte joined to another across a
  // removed tag is not the decoder's doing.
  if (!HasStrayByte(bytes))
    CheckNoNewControl(HtmlPlainText(bytes), bytes, "HtmlPlainText");
  CheckNoNewControl(DecodeEntities(bytes), bytes, "DecodeEntities");

  const DecodedEntity entity = DecodeEntityAt(bytes);
  FUZZ_CHECK(entity.size <= bytes.size(), fuzz::Quoted(bytes));
  if (entity.size > 0) {
    FUZZ_CHECK(bytes[entity.size - 1] == ';', fuzz::Quoted(bytes));
    const Character character = CharacterAt(entity.text, 0);
    FUZZ_CHECK(!entity.text.empty() && character.size == entity.text.size() &&
                   !IsStrayByte(entity.text, 0),
               fuzz::Quoted(entity.text) + " of " + fuzz::Quoted(bytes));
    FUZZ_CHECK(character.code == '\t' || !IsTerminalControl(character.code),
               fuzz::Quoted(entity.text) + " of " + fuzz::Quoted(bytes));
  }

  // Text that a terminal shows as it is (no control, no stray byte).
  if (VisibleText(bytes) == bytes) {
    FUZZ_CHECK(DecodeEntities(HtmlEscaped(bytes)) == bytes,
               fuzz::Quoted(HtmlEscaped(bytes)));
    if (!HasCollapsingSpace(bytes))
      FUZZ_CHECK(HtmlPlainText(HtmlEscaped(bytes)) == bytes,
                 fuzz::Quoted(HtmlEscaped(bytes)));
  }
  return 0;
}
