#include "table/import_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each line with a bad byte has one note, at the line as a reader counts
// them (CR LF, CR or LF); after the first few, one note counts the rest.
TEST(ReadUtf8TextTest, NotesEachLineWithABadByte) {
  std::vector<ImportProblem> notes;
  std::string decoded;
  const std::string_view text = ReadUtf8Text(
      "\xEF\xBB\xBFok\r\n\xE9t\xE9\rfine \xC3\xA9\n\xFF\r\n", notes, decoded);
  EXPECT_EQ(text,
            "ok\r\n\xEF\xBF\xBDt\xEF\xBF\xBD\rfine \xC3\xA9\n\xEF\xBF\xBD\r\n");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[0].message,
            "a byte that is not UTF-8 (0xE9) shows as U+FFFD");
  EXPECT_EQ(notes[1].line, 4);
  EXPECT_EQ(notes[1].message,
            "a byte that is not UTF-8 (0xFF) shows as U+FFFD");
}

TEST(ReadUtf8TextTest, ABinaryFileGetsFewNotes) {
  std::string bytes;
  for (int i = 0; i < kMostNotedLines + 5; ++i) bytes += "\x80\x81\n";
  std::vector<ImportProblem> notes;
  std::string decoded;
  ReadUtf8Text(bytes, notes, decoded);
  ASSERT_EQ(notes.size(), static_cast<std::size_t>(kMostNotedLines) + 1);
  EXPECT_EQ(notes.back().line, kMostNotedLines + 1);
  EXPECT_EQ(notes.back().message,
            "bytes that are not UTF-8 on 5 more lines show as U+FFFD");
}

TEST(ReadUtf8TextTest, ValidUtf8HasNoNote) {
  std::vector<ImportProblem> notes;
  std::string decoded;
  EXPECT_EQ(ReadUtf8Text("Cafe\xCC\x81", notes, decoded), "Caf\xC3\xA9");
  const std::string_view composed = "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9";
  const std::string_view text = ReadUtf8Text(composed, notes, decoded);
  EXPECT_EQ(text, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(text.data(), composed.data() + 3);  // the bytes, not a copy
  EXPECT_TRUE(notes.empty());
}

}  // namespace
