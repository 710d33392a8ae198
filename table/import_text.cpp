/*
 * Turns a file's bytes into UTF-8 text and notes the lines where bytes had to be replaced.
 * ReadUtf8Text drops the byte-order mark and takes the facts of the rest; text that needs no
 * change comes back as a view of the caller's bytes, else the new text is built in `decoded`. The
 * returned view therefore lives only as long as the buffer it points into. NoteStrayBytes walks
 * the bytes before replacement.
 */
#include "table/import_text.h"

#include "toolkit/text.h"

namespace {

std::string HexByte(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// One note for each line with a stray byte, up to kMostNotedLines.
void NoteStrayBytes(std::string_view bytes, std::vector<ImportProblem>& notes) {
  int line = 1;
  int noted_line = 0;
  int noted = 0;
  int more_lines = 0;
  int first_more_line = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const char c = bytes[at];
    if (c == '\n' || c == '\r') {
      // Steps over the CR of a CR LF, so that the pair ends one line and not two.
      if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
      ++at;
      ++line;
      continue;
    }
    const std::size_t size = CharacterAt(bytes, at).size;
    // A sound UTF-8 character from 0x80 up takes at least two bytes, so size 1 here marks a stray
    // one. `noted_line` lets a line with several count once.
    if (size == 1 && static_cast<unsigned char>(c) >= 0x80 &&
        noted_line != line) {
      noted_line = line;
      if (noted < kMostNotedLines) {
        ++noted;
        notes.push_back({line, "a byte that is not UTF-8 (" +
                                   HexByte(static_cast<unsigned char>(c)) +
                                   ") shows as U+FFFD"});
      } else {
        if (more_lines == 0) first_more_line = line;
        ++more_lines;
      }
    }
    at += size;
  }
  // With 13 such lines, ten have their own notes and this one, at the eleventh, says 3 more.
  if (more_lines > 0)
    notes.push_back({first_more_line, "bytes that are not UTF-8 on " +
                                          std::to_string(more_lines) +
                                          " more lines show as U+FFFD"});
}

}  // namespace

std::string_view ReadUtf8Text(std::string_view bytes,
                              std::vector<ImportProblem>& notes,
                              std::string& decoded, Composing composing) {
  const std::string_view data = WithoutByteOrderMark(bytes);
  const TextFacts facts = FactsOf(data);
  if (composing == Composing::kLater
          ? !facts.stray
          : DecodesAsItStands(facts, Encoding::kUtf8))
    return data;
  if (facts.stray) NoteStrayBytes(data, notes);
  decoded = composing == Composing::kLater ? StrayBytesReplaced(data)
                                           : DecodeUtf8Replacing(data, facts);
  return decoded;
}
