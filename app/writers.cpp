#include "app/writers.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "app/model.h"
#include "app/range_text.h"
#include "app/table_files.h"
#include "files/descriptions.h"
#include "files/select.h"
#include "table/export_formats.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace {

constexpr int kTableChannel = 1;
constexpr int kResultColumn = 15;

const TableEntry& Entry(int number) {
  return EntryTable[static_cast<std::size_t>(number)];
}

int Records() { return WholeNumber(TableHeader.records); }

// Lets the user name the file, writes it, and records the title as the
// description of the file and of the table-input file of the same name.
// Pre: the selector returns "" or a full path ending in the extension.
void WriteTableFile(const char* extension, void (*write)(int channel)) {
  const std::string path =
      SelectFile(TrimRight("Select table file for " + TableHeader.title.str()),
                 CurrentDirectory(), extension, "Y");
  if (path.empty()) return;
  OpenForOutput(path, kTableChannel);
  write(kTableChannel);
  CloseChannel(kTableChannel);
  RecordTableDescriptions(path, TableHeader.title.str(), TableHeader.encoding);
}

// The page shows a text as the table holds it: "&", "<" and ">" would
// otherwise start entities and tags, and every character beyond ASCII is a
// numeric character reference ("&#233;"), so the page is pure ASCII and
// reads the same in every browser, with no character set named.
std::string HtmlText(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  ForEachCharacter(text, [&](char32_t code, std::string_view) {
    if (const char* entity = HtmlEntity(code))
      html += entity;
    else if (code < 0x80)
      html += static_cast<char>(code);
    else
      html += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
  });
  return html;
}

}  // namespace

void WriteTextFile(int channel) {
  // The table's own encoding; the columns are those a terminal shows.
  SetChannelEncoding(channel, TableHeader.encoding);
  const std::string title = TableHeader.title.Trimmed();
  // A column below 1 (titles of 80 columns) counts as column 1.
  PrintTab(channel, 40 - TextWidth(title) / 2);
  Print(channel, title);
  PrintLine(channel);
  Print(channel, " d", Ending::None);
  Print(channel, TableHeader.die, Ending::None);
  PrintTab(channel, kResultColumn);
  Print(channel, "Result");
  Print(channel, " ------", Ending::None);
  PrintTab(channel, kResultColumn);
  Print(channel, "------");
  for (int number = 1; number <= Records(); ++number) {
    const TableEntry& entry = Entry(number);
    Print(channel, WrittenRangeText(entry.low, entry.high), Ending::None);
    PrintTab(channel, kResultColumn);
    Print(channel, entry.result.str());
  }
}

void WriteHtmlFile(int channel) {
  const std::string title = HtmlText(TableHeader.title.Trimmed());
  const std::string head[] = {"<HTML>",
                              "<HEAD>",
                              "<TITLE>" + title + "</TITLE>",
                              "</HEAD>",
                              "",
                              "<BODY>",
                              "",
                              "<H1>" + title + "</H1>",
                              "",
                              "<TABLE WIDTH=\"100%\" BORDER=1>",
                              "",
                              "",
                              "  <TR>",
                              "    <TH>"};
  for (const std::string& line : head) Print(channel, line);
  Print(channel, "    d", Ending::None);
  Print(channel, TableHeader.die);
  for (const char* line :
       {"    </TH>", "    <TH>", "    Result", "    </TH>", "  </TR>"})
    Print(channel, line);
  for (int number = 1; number <= Records(); ++number) {
    const TableEntry& entry = Entry(number);
    Print(channel, "  <TR>");
    Print(channel, "    <TD>");
    Print(channel, WrittenRangeText(entry.low, entry.high));
    Print(channel, "    </TD>");
    Print(channel, "    <TD>");
    Print(channel, HtmlText(entry.result.str()));
    Print(channel, "    </TD>");
    Print(channel, "  </TR>");
  }
  for (const char* line : {"</TABLE>", "</BODY>", "</HTML>"})
    Print(channel, line);
}

void WriteTextTable() { WriteTableFile("TXT", WriteTextFile); }

void WriteHtmlTable() { WriteTableFile("HTM", WriteHtmlFile); }

namespace {

// The writers' channel, here plugged into a string instead of a file.
constexpr int kStringChannel = 1;

class StringChannel final : public OutputChannel {
 public:
  void WriteBytes(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

std::string WrittenBy(void (*write)(int channel)) {
  StringChannel channel;
  AttachOutputChannel(kStringChannel, &channel);
  try {
    write(kStringChannel);
  } catch (...) {
    AttachOutputChannel(kStringChannel, nullptr);
    throw;
  }
  AttachOutputChannel(kStringChannel, nullptr);
  return std::move(channel.text);
}

}  // namespace

std::string TextFileBytes() { return WrittenBy(WriteTextFile); }

std::string HtmlFileBytes() { return WrittenBy(WriteHtmlFile); }
