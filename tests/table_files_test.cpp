#include "table/table_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

ExportTable Treasure() {
  ExportTable table;
  table.title = "Treasure";
  table.die = 100;
  table.rows = {{{1, 70}, "Copper coins"},
                {{71, 95}, "Silver coins"},
                {{96, 100}, "A gem"}};
  return table;
}

// The file made from the table alone is the interactive writer's: the text
// the console prints, and the page of upper-case tags.
TEST(TableFilesTest, TreasureByteForByte) {
  EXPECT_EQ(
      TxtFile(Treasure()),
      Lines({std::string(35, ' ') + "Treasure", "", " d 100        Result",
             " ------       ------", Padded(" 1 - 70       Copper coins", 79),
             Padded(" 71 - 95      Silver coins", 79),
             Padded(" 96 - 100     A gem", 79)}));
  const std::string head = Lines({"<HTML>",
                                  "<HEAD>",
                                  "<TITLE>Treasure</TITLE>",
                                  "</HEAD>",
                                  "",
                                  "<BODY>",
                                  "",
                                  "<H1>Treasure</H1>",
                                  "",
                                  "<TABLE WIDTH=\"100%\" BORDER=1>",
                                  "",
                                  "",
                                  "  <TR>",
                                  "    <TH>",
                                  "    d 100 ",
                                  "    </TH>",
                                  "    <TH>",
                                  "    Result",
                                  "    </TH>",
                                  "  </TR>"});
  std::string rows;
  for (const auto& [range, result] : {std::pair{" 1 - 70 ", "Copper coins"},
                                      std::pair{" 71 - 95 ", "Silver coins"},
                                      std::pair{" 96 - 100 ", "A gem"}})
    rows += Lines({"  <TR>", "    <TD>", range, "    </TD>", "    <TD>",
                   Padded(result, 65), "    </TD>", "  </TR>"});
  EXPECT_EQ(HtmFile(Treasure()),
            head + rows + Lines({"</TABLE>", "</BODY>", "</HTML>"}));
}

// A table that is not the interactive program's holds its texts whole; the
// files show them as its model would: the title cut to 80 columns, each
// result to 65, a wide character that would reach past them left out whole.
TEST(TableFilesTest, WholeTextsAreCutToTheModelsWidths) {
  const std::string sword = "\xE5\x89\xA3";  // two columns wide
  ExportTable table;
  table.title = std::string(79, 'T') + sword + "tail";
  table.die = 10;
  table.rows = {{{1, 5}, std::string(64, 'x') + sword + "y"},
                {{6, 10}, std::string(70, 'z')}};
  const std::string text = TxtFile(table);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), std::string(79, 'T'));
  EXPECT_NE(text.find("\r\n 1 - 5        " + std::string(64, 'x') + " \r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n 6 - 10       " + std::string(65, 'z') + "\r\n"),
            std::string::npos);
  const std::string html = HtmFile(table);
  EXPECT_NE(html.find("<TITLE>" + std::string(79, 'T') + "</TITLE>"),
            std::string::npos);
  EXPECT_NE(html.find("\r\n" + std::string(64, 'x') + " \r\n"),
            std::string::npos);
  EXPECT_NE(html.find("\r\n" + std::string(65, 'z') + "\r\n"),
            std::string::npos);
  EXPECT_EQ(html.find("tail"), std::string::npos);
  EXPECT_EQ(html.find('y'), std::string::npos);
}

// The .TXT file keeps the encoding the table was read in; the page is the
// same ASCII in both.
TEST(TableFilesTest, TextFileKeepsTheTablesEncoding) {
  ExportTable table = Treasure();
  table.title =
      "\xC3\x89p\xC3\xA9"
      "e";                               // "Épée"
  table.rows[0].text = "K\xC3\xB6nige";  // "Könige"
  table.encoding = Encoding::kCp437;
  const std::string cp437 = TxtFile(table);
  const std::string cp437_page = HtmFile(table);
  EXPECT_EQ(cp437.substr(0, cp437.find("\r\n")), std::string(37, ' ') +
                                                     "\x90p\x82"
                                                     "e");
  EXPECT_NE(cp437.find(" 1 - 70       K\x94nige "), std::string::npos);
  table.encoding = Encoding::kUtf8;
  const std::string utf8 = TxtFile(table);
  EXPECT_EQ(utf8.substr(0, utf8.find("\r\n")), std::string(37, ' ') +
                                                   "\xC3\x89p\xC3\xA9"
                                                   "e");
  EXPECT_NE(utf8.find(" 1 - 70       K\xC3\xB6nige "), std::string::npos);
  EXPECT_EQ(HtmFile(table), cp437_page);
  EXPECT_NE(cp437_page.find("<TITLE>&#201;p&#233;e</TITLE>"),
            std::string::npos);
}

// Made a piece at a time, a large table's file is the same bytes, handed
// on in pieces of about kPieceSize: no piece holds the whole file.
TEST(TableFilesTest, PiecesMakeTheSameFile) {
  ExportTable table;
  table.title = "Many";
  table.die = 2000;
  table.encoding = Encoding::kCp437;
  for (int value = 1; value <= 2000; ++value)
    table.rows.push_back(
        {{value, value}, "R\xC3\xA9sultat " + std::to_string(value)});
  using Form = void (*)(const ExportTable&, FormatOutput&);
  for (const auto& [whole, pieced] :
       {std::pair{TxtFile(table), static_cast<Form>(TxtFile)},
        std::pair{HtmFile(table), static_cast<Form>(HtmFile)}}) {
    std::string joined;
    std::size_t pieces = 0;
    std::size_t largest = 0;
    FormatOutput out([&](std::string_view piece) {
      joined += piece;
      ++pieces;
      largest = std::max(largest, piece.size());
    });
    pieced(table, out);
    EXPECT_EQ(out.Finish(), "");
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 2u);
    EXPECT_LT(largest, FormatOutput::kPieceSize + 256);
  }
}

}  // namespace
