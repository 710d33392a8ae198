#include "app/writers.h"

#include <string>

#include "app/model.h"
#include "app/table_files.h"
#include "files/descriptions.h"
#include "files/select.h"
#include "table/table_files.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

constexpr int kTableChannel = 1;

// The generated table as the model holds it.
ExportTable ModelTable() {
  ExportTable table;
  table.title = TableHeader.title.str();
  table.encoding = TableHeader.encoding;
  table.die = WholeNumber(TableHeader.die);
  const int records = WholeNumber(TableHeader.records);
  table.rows.reserve(static_cast<std::size_t>(records));
  for (int number = 1; number <= records; ++number) {
    const TableEntry& entry = EntryTable[static_cast<std::size_t>(number)];
    table.rows.push_back(
        {WholeRange({entry.low, entry.high}), entry.result.str()});
  }
  return table;
}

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

}  // namespace

void WriteTextFile(int channel) {
  PrintFileLines(channel, TxtFile(ModelTable()));
}

void WriteHtmlFile(int channel) {
  PrintFileLines(channel, HtmFile(ModelTable()));
}

void WriteTextTable() { WriteTableFile("TXT", WriteTextFile); }

void WriteHtmlTable() { WriteTableFile("HTM", WriteHtmlFile); }
