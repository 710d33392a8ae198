// Disk faults walked over every operation of a table write with its two
// description updates, and of a description rewrite: whichever read, write,
// rename or close fails, each file holds either its old contents or its new
// ones in full, no temporary file is left, and the failure is the run-time
// error of its errno (or, where the program takes it into its own hands, the
// write goes through as if nothing had failed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/model.h"
#include "app/writers.h"
#include "files/descriptions.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "platform/script_device.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/table_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace {

using hostfs::Operation;

struct Injection {
  Operation operation;
  int error;
  int number;  // the run-time error it is reported as
};

const char* NameOf(Operation operation) {
  const char* names[] = {"read", "write", "rename", "close", "remove"};
  return names[static_cast<int>(operation)];
}

// Each operation with the failures a disk gives it.
const std::vector<Injection> kInjections = {
    {Operation::Read, EIO, 57},     {Operation::Write, ENOSPC, 61},
    {Operation::Write, EIO, 57},    {Operation::Rename, EACCES, 75},
    {Operation::Rename, EROFS, 70}, {Operation::Close, EIO, 57},
    {Operation::Close, ENOSPC, 61}, {Operation::Remove, EIO, 57},
};

std::string Pad40(const std::string& text) {
  std::string padded = text.substr(0, 40);
  padded.resize(40, ' ');
  return padded;
}

// Lines of other programs around the two lines the writers replace, enough
// of them that the file takes several reads and writes.
std::string OldDescriptions(const std::string& table = "OUT.TXT") {
  std::string text = "\"long name.txt\" kept by another program\r\n";
  for (int i = 0; i < 600; ++i)
    text += "F" + std::to_string(i) + ".TXT foreign line " + std::to_string(i) +
            "\r\n";
  text += table + " old table\r\n";
  for (int i = 600; i < 1200; ++i)
    text += "F" + std::to_string(i) + ".TXT foreign line " + std::to_string(i) +
            "\r\n";
  text += "OUT.TIN old input\r\n";
  text += "LAST.TXT the end\r\n";
  return text;
}

std::string Replaced(std::string text, const std::string& old_line,
                     const std::string& new_line) {
  const std::size_t at = text.find(old_line);
  EXPECT_NE(at, std::string::npos) << old_line;
  return text.replace(at, old_line.size(), new_line);
}

bool Contains(const std::vector<std::string>& states, const std::string& text) {
  for (const std::string& state : states)
    if (state == text) return true;
  return false;
}

// What one run did: the error it ended with (0: none) and the calls of each
// operation it made.
struct Outcome {
  int error = 0;
  std::vector<int> counts;
};

class FaultWalk : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
    directory_ = hostfs::DosPathOf(scratch_.path()).path;
  }
  void TearDown() override {
    hostfs::ClearFaults();
    CloseAllChannels();
    ScreenTest::TearDown();
  }

  void Lay(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_.path()))
      std::filesystem::remove_all(entry.path());
    for (const auto& [name, text] : files) scratch_.Write(name, text);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the step on a fresh script device with the fault armed, ending as
  // main does: a run-time error is reported and the open channels abandoned.
  template <class Step>
  Outcome Run(const std::vector<std::string>& keys, Step step) {
    ScriptDevice script(keys);
    SetDevice(&script);
    ResetConsole();
    Outcome outcome;
    try {
      step();
    } catch (const RunTimeError& error) {
      outcome.error = error.number();
    }
    CloseAllChannels();
    SetDevice(&device);
    for (int op = 0; op < 5; ++op)
      outcome.counts.push_back(
          hostfs::OperationCount(static_cast<Operation>(op)));
    hostfs::ClearFaults();
    return outcome;
  }

  // Walks every injection over every call that a clean run makes. `check`
  // looks at the files after a run that ended with `error` (0: none).
  template <class Lay, class Step, class Check>
  void WalkFaults(const std::vector<std::string>& keys, Lay lay, Step step,
                  Check check) {
    lay();
    hostfs::ClearFaults();
    const Outcome clean = Run(keys, step);
    ASSERT_EQ(clean.error, 0);
    check(0);
    for (int op = 0; op < 5; ++op) calls_[op] += clean.counts[op];
    for (const Injection& injection : kInjections) {
      const int calls = clean.counts[static_cast<int>(injection.operation)];
      for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE(::testing::Message()
                     << NameOf(injection.operation) << " " << nth << " of "
                     << calls << " fails with errno " << injection.error);
        const int failures_before = FailureCount();
        lay();
        hostfs::ClearFaults();
        hostfs::InjectFault(injection.operation, nth, injection.error);
        const Outcome faulted = Run(keys, step);
        // The walk reached the call it meant to.
        ASSERT_GE(faulted.counts[static_cast<int>(injection.operation)], nth);
        if (faulted.error != 0) {
          EXPECT_EQ(faulted.error, injection.number);
        }
        check(faulted.error);
        ++injected_;
        if (FailureCount() == failures_before) ++survived_;
      }
    }
  }

  static int FailureCount() {
    return ::testing::UnitTest::GetInstance()
        ->current_test_info()
        ->result()
        ->total_part_count();
  }

  // The walk's figures, printed with the results.
  void PrintFigures(const char* what) const {
    std::printf(
        "[ figures  ] %s: calls walked: %d reads, %d writes, %d renames, %d "
        "closes; "
        "%d faults injected, %d survived\n",
        what, calls_[0], calls_[1], calls_[2], calls_[3], injected_, survived_);
  }

  ScratchDirectory scratch_;
  std::string directory_;
  int calls_[5] = {};
  int injected_ = 0;
  int survived_ = 0;
};

struct WriterCase {
  const char* name;
  void (*writer)();
  const char* host_name;
  const char* dos_name;
  std::vector<Range> ranges;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class TableWriteFaults : public FaultWalk,
                         public ::testing::WithParamInterface<WriterCase> {};

std::vector<Range> ManyRanges() {
  std::vector<Range> ranges;
  for (int i = 1; i <= 200; ++i)
    ranges.push_back({static_cast<float>(5 * i - 4), static_cast<float>(5 * i),
                      "Entry " + std::to_string(i)});
  return ranges;
}

// The writer replaces an old table file through the selector, then records
// the title for the table file and for the table-input file of its name.
TEST_P(TableWriteFaults, EveryFileIsOldOrCompleteAndNoTemporaryIsLeft) {
  const WriterCase& c = GetParam();
  const std::string old_table = "old table\r\n";
  const std::string old_input = "Treasure\r\nCopper coins {70}\r\n";
  const std::string name = c.dos_name;
  const std::string old_descriptions = OldDescriptions(name);
  const std::string title = "Hoard of the dragon";
  const std::string stem = name.substr(0, name.size() - 3);
  const std::string host_name = c.host_name;
  const std::string host_stem = host_name.substr(0, host_name.size() - 3);
  // The new lines name the files as the host spells them.
  const std::string after_table = Replaced(
      old_descriptions, name + " old table", host_name + " " + Pad40(title));
  const std::string after_both = Replaced(after_table, stem + "TIN old input",
                                          host_stem + "tin " + Pad40(title));

  auto lay = [&] {
    Lay({{c.host_name, old_table},
         {"out.tin", old_input},
         {"descript.ion", old_descriptions}});
    LastDirectory = directory_;
    SetTable(title, 1000, c.ranges);
  };
  // The listed file by its number, then "Yes, do it" on the overwrite bar.
  const std::vector<std::string> keys = {keys::kEnter, "",  "1",
                                         keys::kEnter, "2", keys::kEnter};
  std::string new_table;
  auto check = [&](int error) {
    const std::string table = scratch_.Read(c.host_name);
    const std::string descriptions = scratch_.Read("descript.ion");
    if (error == 0 && new_table.empty()) new_table = table;
    EXPECT_NE(new_table, old_table);
    EXPECT_TRUE(table == old_table || table == new_table)
        << "table of " << table.size() << " bytes";
    EXPECT_TRUE(
        Contains({old_descriptions, after_table, after_both}, descriptions));
    // The descriptions are recorded only for a table that was written whole,
    // and the table-input file's after the table file's.
    if (descriptions != old_descriptions) {
      EXPECT_EQ(table, new_table);
    }
    if (error == 0) {
      EXPECT_EQ(descriptions, after_both);
    }
    EXPECT_EQ(scratch_.Read("out.tin"), old_input);
    std::vector<std::string> expected = {c.host_name, "descript.ion",
                                         "out.tin"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
  };
  WalkFaults(
      keys, lay, [&] { c.writer(); }, check);
  PrintFigures(c.name);
  EXPECT_GT(injected_, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, TableWriteFaults,
    ::testing::Values(
        WriterCase{"Text",
                   WriteTextTable,
                   "out.txt",
                   "OUT.TXT",
                   {{1, 700, "Copper coins"}, {701, 1000, "A gem"}}},
        WriterCase{"Html", WriteHtmlTable, "out.htm", "OUT.HTM", ManyRanges()}),
    [](const auto& test) { return std::string(test.param.name); });

// A rewrite of a description file that takes several reads and writes.
TEST_F(FaultWalk, DescriptionRewriteLeavesTheOldFileOrTheNewOne) {
  const std::string old_descriptions = OldDescriptions();
  const std::string changed = Replaced(old_descriptions, "OUT.TXT old table",
                                       "OUT.TXT " + Pad40("changed"));
  const std::string added =
      old_descriptions + "NEW.TXT " + Pad40("added") + "\r\n";
  // Named references rather than a structured binding: the lambdas below
  // capture them, which clang accepts only from version 16 on.
  for (const auto& rewrite : std::vector<std::pair<std::string, std::string>>{
           {"OUT.TXT", changed}, {"NEW.TXT", added}}) {
    const std::string& file = rewrite.first;
    const std::string& after = rewrite.second;
    SCOPED_TRACE(file);
    const std::string description = file == "OUT.TXT" ? "changed" : "added";
    auto lay = [&] { Lay({{"descript.ion", old_descriptions}}); };
    auto step = [&] { WriteDescription(directory_, file, description, "N"); };
    auto check = [&](int error) {
      const std::string now = scratch_.Read("descript.ion");
      EXPECT_TRUE(now == old_descriptions || now == after)
          << now.size() << " bytes";
      if (error == 0) {
        EXPECT_EQ(now, after);
      }
      EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
    };
    WalkFaults({}, lay, step, check);
  }
  PrintFigures("description rewrite");
  EXPECT_GT(injected_, 10);
}

}  // namespace
