// Disk faults walked over every system call of a replacement, of a table
// write with its two description updates, of a description rewrite and of
// the command line's -o: whichever call fails, and however (an errno, a
// short write, a write that takes nothing, EINTR, a second fault in the
// clean-up), each file holds either its old contents or its new ones in
// full, a temporary file is either gone or reported, and the failure is the
// run-time error of its errno (or, where the program takes it into its own
// hands, the write goes through as if nothing had failed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/model.h"
#include "app/writers.h"
#include "files/descriptions.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "platform/open_beneath.h"
#include "platform/script_device.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace {

using hostfs::Operation;

// One fault of an injection: the call's operation and how it fails.
struct Fault {
  Operation operation;
  int error;  // an errno, hostfs::kShortWrite or hostfs::kWriteNothing
};

struct Injection {
  Fault fault;
  int number;  // the run-time error it is reported as
  // Taken in hand: the write goes through as if nothing had failed.
  bool survived = false;
  // A second fault, in the clean-up after the first: the removal of the
  // temporary file fails too, which is then reported.
  bool removal_fails = false;
};

const char* NameOf(Operation operation) {
  const char* names[] = {"read",   "write", "rename",         "close",
                         "remove", "open",  "open directory", "sync",
                         "chown",  "chmod", "stat",           "lock"};
  return names[static_cast<int>(operation)];
}

std::string KindOf(int error) {
  if (error == hostfs::kShortWrite) return "a short write";
  if (error == hostfs::kWriteNothing) return "a write of nothing";
  return "errno " + std::to_string(error);
}

// Each operation with the failures a disk gives it.
const std::vector<Injection> kInjections = {
    {{Operation::Read, EIO}, 57},
    {{Operation::Read, EINTR}, 0, true},
    {{Operation::Write, ENOSPC}, 61},
    {{Operation::Write, EIO}, 57},
    {{Operation::Write, EINTR}, 0, true},
    {{Operation::Write, hostfs::kShortWrite}, 0, true},
    {{Operation::Write, hostfs::kWriteNothing}, 57},
    {{Operation::Write, ENOSPC}, 61, false, true},
    {{Operation::Rename, EACCES}, 75},
    {{Operation::Rename, EROFS}, 70},
    {{Operation::Rename, EINTR}, 0, true},
    {{Operation::Rename, EACCES}, 75, false, true},
    {{Operation::Close, EIO}, 57},
    {{Operation::Close, ENOSPC}, 61},
    {{Operation::Close, EINTR}, 0, true},
    {{Operation::Remove, EIO}, 57},
    {{Operation::Open, EACCES}, 75},
    {{Operation::Open, EMFILE}, 67},
    {{Operation::Open, EINTR}, 0, true},
    {{Operation::OpenDirectory, EIO}, 57},
    {{Operation::OpenDirectory, EMFILE}, 67},
    {{Operation::Sync, EIO}, 57},
    {{Operation::Sync, ENOSPC}, 61, false, true},
    {{Operation::Sync, EINTR}, 0, true},
    {{Operation::Chown, EIO}, 57},
    {{Operation::Chmod, EIO}, 57},
    {{Operation::Stat, EIO}, 57},
    {{Operation::Lock, EIO}, 57},
    {{Operation::Lock, EINTR}, 0, true},
};

void PrintTo(const Injection& injection, std::ostream* out) {
  *out << NameOf(injection.fault.operation) << " fails with "
       << KindOf(injection.fault.error)
       << (injection.removal_fails ? ", and so does the clean-up's removal"
                                   : "");
}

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

// What one run did: the error it ended with (0: none), the temporary file
// it reported as left behind, and the calls of each operation it made.
struct Outcome {
  int error = 0;
  std::string left_behind;
  std::vector<int> counts;
};

std::vector<int> Counts() {
  std::vector<int> counts;
  for (int op = 0; op < hostfs::kOperations; ++op)
    counts.push_back(hostfs::OperationCount(static_cast<Operation>(op)));
  return counts;
}

void Arm(const Injection& injection, int nth) {
  hostfs::InjectFault(injection.fault.operation, nth, injection.fault.error);
  if (injection.removal_fails) hostfs::InjectFault(Operation::Remove, 1, EIO);
}

// Walks every injection over every call that a clean run makes. `run` runs
// the step with the faults armed; `check` looks at the files after a run
// that ended with `error` (0: none), once a temporary file reported as left
// behind has been seen and removed.
class Walker {
 public:
  explicit Walker(std::string directory) : directory_(std::move(directory)) {}

  template <class Lay, class Run, class Check>
  void Walk(Lay lay, Run run, Check check) {
    lay();
    hostfs::ClearFaults();
    const Outcome clean = run();
    ASSERT_EQ(clean.error, 0);
    check(0);
    for (int op = 0; op < hostfs::kOperations; ++op)
      calls_[static_cast<std::size_t>(op)] += clean.counts[op];
    for (const Injection& injection : kInjections) {
      const int op = static_cast<int>(injection.fault.operation);
      const int calls = clean.counts[op];
      for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE(::testing::Message()
                     << ::testing::PrintToString(injection) << ": call " << nth
                     << " of " << calls);
        const int failures_before = FailureCount();
        lay();
        hostfs::ClearFaults();
        Arm(injection, nth);
        const Outcome faulted = run();
        // The walk reached the call it meant to.
        ASSERT_GE(faulted.counts[op], nth);
        if (injection.survived) {
          EXPECT_EQ(faulted.error, 0);
        }
        if (faulted.error != 0 && numbers_) {
          EXPECT_EQ(faulted.error, injection.number);
        }
        const int removals =
            faulted.counts[static_cast<int>(Operation::Remove)];
        if (injection.removal_fails && removals > 0) {
          EXPECT_FALSE(faulted.left_behind.empty());
        }
        if (!faulted.left_behind.empty()) {
          EXPECT_EQ(faulted.left_behind.rfind(directory_ + "/.dicewright-", 0),
                    0u)
              << faulted.left_behind;
          EXPECT_TRUE(std::filesystem::remove(faulted.left_behind))
              << faulted.left_behind;
        }
        check(faulted.error);
        ++injected_;
        if (FailureCount() == failures_before) ++survived_;
      }
    }
  }

  // The walk's figures, printed with the results.
  void PrintFigures(const char* what) const {
    std::printf("[ figures  ] %s: calls walked:", what);
    for (int op = 0; op < hostfs::kOperations; ++op)
      std::printf(" %d %s,", calls_[static_cast<std::size_t>(op)],
                  NameOf(static_cast<Operation>(op)));
    std::printf(" %d faults injected, %d survived\n", injected_, survived_);
  }

  int calls(Operation operation) const {
    return calls_[static_cast<std::size_t>(operation)];
  }
  // For a run that fails with -1 for whatever failed.
  void IgnoreNumbers() { numbers_ = false; }

 private:
  static int FailureCount() {
    return ::testing::UnitTest::GetInstance()
        ->current_test_info()
        ->result()
        ->total_part_count();
  }

  std::string directory_;
  bool numbers_ = true;
  std::array<int, hostfs::kOperations> calls_{};
  int injected_ = 0;
  int survived_ = 0;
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

  // Runs the step on a fresh script device with the faults armed, ending as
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
      if (error.file()) outcome.left_behind = error.file()->left_behind;
    }
    CloseAllChannels();
    SetDevice(&device);
    outcome.counts = Counts();
    hostfs::ClearFaults();
    return outcome;
  }

  // The command line's export of hoard.tin with -o out.md, the faults
  // armed; `message` gets its error stream. The command line has no
  // run-time error of its own: any failure of the write stands for the
  // injected one, and the temporary file it names is the one left.
  Outcome ExportToOut(std::string& message) {
    StringSink out;
    StringSink err;
    StringSource in("");
    Outcome outcome;
    const int status = RunSubcommand(
        {"export", scratch_ / "hoard.tin", "-o", scratch_ / "out.md"}, out, err,
        false, in);
    outcome.counts = Counts();
    hostfs::ClearFaults();
    message = err.str();
    outcome.error = status == 0 ? 0 : -1;
    const std::string marker = "the temporary file ";
    if (const std::size_t at = message.find(marker); at != std::string::npos)
      outcome.left_behind = message.substr(
          at + marker.size(),
          message.find(" could not be removed") - at - marker.size());
    return outcome;
  }

  template <class Lay, class Step, class Check>
  void WalkFaults(const std::vector<std::string>& keys, Lay lay, Step step,
                  Check check) {
    walker_.Walk(
        lay, [&] { return Run(keys, step); }, check);
  }

  ScratchDirectory scratch_;
  std::string directory_;
  Walker walker_{scratch_.path()};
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
  // The new lines name the files as the host spells them; a directory that
  // cannot be read for a name's spelling leaves the name as the writer gave
  // it, which finds the same file.
  std::vector<std::string> complete;
  for (const std::string& table_name : {host_name, name})
    for (const std::string& input_name : {host_stem + "tin", stem + "TIN"})
      complete.push_back(
          Replaced(Replaced(old_descriptions, name + " old table",
                            table_name + " " + Pad40(title)),
                   stem + "TIN old input", input_name + " " + Pad40(title)));
  std::vector<std::string> acceptable = complete;
  acceptable.push_back(old_descriptions);
  for (const std::string& table_name : {host_name, name})
    acceptable.push_back(Replaced(old_descriptions, name + " old table",
                                  table_name + " " + Pad40(title)));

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
    EXPECT_TRUE(Contains(acceptable, descriptions));
    // The descriptions are recorded only for a table that was written whole,
    // and the table-input file's after the table file's.
    if (descriptions != old_descriptions) {
      EXPECT_EQ(table, new_table);
    }
    if (error == 0) {
      EXPECT_TRUE(Contains(complete, descriptions)) << descriptions;
    }
    EXPECT_EQ(scratch_.Read("out.tin"), old_input);
    std::vector<std::string> expected = {c.host_name, "descript.ion",
                                         "out.tin"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
  };
  WalkFaults(
      keys, lay, [&] { c.writer(); }, check);
  walker_.PrintFigures(c.name);
  // Every kind of call that the write makes was walked.
  for (const Operation operation :
       {Operation::Read, Operation::Write, Operation::Rename, Operation::Close,
        Operation::Open, Operation::OpenDirectory, Operation::Sync,
        Operation::Chown, Operation::Chmod, Operation::Stat, Operation::Lock})
    EXPECT_GT(walker_.calls(operation), 0) << NameOf(operation);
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
  walker_.PrintFigures("description rewrite");
  EXPECT_GT(walker_.calls(Operation::Lock), 0);
}

}  // namespace

namespace {

// The replacement itself, over an old file that it replaces in three
// writes: its every call fails in turn, in every way.
TEST_F(FaultWalk, ReplacementIsOldOrNewAndReportsWhatItLeaves) {
  const std::string old_text = "old contents\r\n";
  const std::vector<std::string> parts = {std::string(5000, 'a'), "middle\r\n",
                                          std::string(7000, 'z')};
  std::string new_text;
  for (const std::string& part : parts) new_text += part;
  const std::string target_path = scratch_ / "table.txt";
  ASSERT_EQ(::chmod(scratch_.Write("table.txt", old_text).c_str(), 0640), 0);
  auto lay = [&] {
    Lay({{"table.txt", old_text}});
    ASSERT_EQ(::chmod(target_path.c_str(), 0640), 0);
  };
  bool replaced = false;
  auto run = [&] {
    Outcome outcome;
    hostfs::Replacement replacement;
    const hostfs::Target target = hostfs::HostTarget(target_path);
    outcome.error = target.error;
    if (outcome.error == 0) outcome.error = replacement.Begin(target);
    for (const std::string& part : parts)
      if (outcome.error == 0) outcome.error = replacement.Write(part);
    if (outcome.error == 0) outcome.error = replacement.Commit();
    replaced = replacement.replaced();
    // Its end of scope cleans up whatever a failure left.
    replacement.Abandon();
    outcome.left_behind = replacement.left_behind();
    outcome.counts = Counts();
    hostfs::ClearFaults();
    return outcome;
  };
  auto check = [&](int error) {
    const std::string now = scratch_.Read("table.txt");
    EXPECT_TRUE(now == old_text || now == new_text) << now.size() << " bytes";
    // Only a failure after the rename leaves the new file, and says so.
    EXPECT_EQ(now == new_text, error == 0 || replaced);
    struct stat info;
    ASSERT_EQ(::stat(target_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"table.txt"});
  };
  walker_.Walk(lay, run, check);
  walker_.PrintFigures("replacement");
  for (const Operation operation :
       {Operation::Write, Operation::Rename, Operation::Close, Operation::Open,
        Operation::OpenDirectory, Operation::Sync, Operation::Chown,
        Operation::Chmod, Operation::Stat})
    EXPECT_GT(walker_.calls(operation), 0) << NameOf(operation);
}

// The command line's -o: the exit status and message say what happened.
TEST_F(FaultWalk, CommandLineOutputIsOldOrNew) {
  const std::string table = "Treasure\r\nCopper coins {70}\r\nA gem {30}\r\n";
  const std::string old_text = "old export\r\n";
  std::string message;
  auto lay = [&] { Lay({{"hoard.tin", table}, {"out.md", old_text}}); };
  auto run = [&] {
    const Outcome outcome = ExportToOut(message);
    EXPECT_EQ(outcome.error == 0, message.empty()) << message;
    return outcome;
  };
  std::string new_text;
  auto check = [&](int error) {
    const std::string now = scratch_.Read("out.md");
    if (error == 0 && new_text.empty()) new_text = now;
    EXPECT_NE(new_text, old_text);
    EXPECT_TRUE(now == old_text || now == new_text) << now.size() << " bytes";
    // A failure of the output, not of the table's reading, says whether the
    // old file stands: only the directory's sync fails after the rename.
    const bool written =
        message.find("; the file is written, but a crash") != std::string::npos;
    if (written) {
      EXPECT_EQ(now, new_text);
    } else if (error != 0 && message.find("out.md: ") != std::string::npos) {
      EXPECT_EQ(now, old_text) << message;
      EXPECT_TRUE(message.find("; the file keeps its old contents") !=
                      std::string::npos ||
                  message.find("; nothing was written") != std::string::npos)
          << message;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"hoard.tin", "out.md"}));
  };
  // The command line reports a message, not a number: what the files hold
  // and what the message says are checked.
  walker_.IgnoreNumbers();
  walker_.Walk(lay, run, check);
  walker_.PrintFigures("command line -o");
}

// The reads of nested tables, opened beneath the named table's folder by the
// kernel and by the walk a part at a time: whichever call fails, and
// however (EAGAIN: a rename elsewhere kept the kernel from telling where a
// ".." leads), the roll gives what a clean roll gives or ends with the
// failure named at its table, no handle stays open, and the table outside the
// folder, which a link beside them leads to, is never read.
class NestedReadFaults : public ScreenTest,
                         public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    hostfs::ClearFaults();
    hostfs::WalkPartsAlways(false);
    ScreenTest::TearDown();
  }
};

std::size_t OpenHandles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

TEST_P(NestedReadFaults, EveryCallFailsCleanly) {
  ScratchDirectory scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::filesystem::create_directories(scratch / "pack/sub/deep");
  scratch.Write("outside.tin", "Outside\nsecret {1}\n");
  const std::string top =
      scratch.Write("pack/top.tin", "Top\n[[sub/deep/mid.tin]] {1}\n");
  scratch.Write("pack/low.tin", "Low\nlow {1}\n");
  scratch.Write("pack/sub/other.tin", "Other\nother {1}\n");
  std::filesystem::create_symlink("../other.tin",
                                  scratch / "pack/sub/deep/in.tin");
  std::filesystem::create_symlink("../../../outside.tin",
                                  scratch / "pack/sub/deep/out.tin");
  hostfs::WalkPartsAlways(GetParam());
  const std::vector<std::string> roll = {"roll", top, "--seed", "1"};
  // A web that rolls, and one that a link leading outside keeps from it.
  for (const std::string link : {"", ", [[out.tin]]"}) {
    scratch.Write("pack/sub/deep/mid.tin", "Mid\n[[../../low.tin]]" + link +
                                               " and [[in.tin]] {1}\n"
                                               "Or [[in.tin]] {1}\n");
    hostfs::ClearFaults();
    const ::Outcome expected = Dicewright(roll);
    EXPECT_EQ(expected.status, link.empty() ? kExitSuccess : kExitTableFailed)
        << expected.err;
    EXPECT_EQ(expected.err.find("out.tin lies outside the folder") !=
                  std::string::npos,
              !link.empty())
        << expected.err;
    const std::vector<int> calls = Counts();
    for (const Operation operation :
         {Operation::Open, Operation::OpenDirectory, Operation::Stat,
          Operation::Read, Operation::Close})
      for (const int error : {EIO, EMFILE, EINTR, EAGAIN}) {
        const int op = static_cast<int>(operation);
        for (int nth = 1; nth <= calls[op]; ++nth) {
          SCOPED_TRACE(::testing::Message()
                       << NameOf(operation) << " fails with errno " << error
                       << ": call " << nth << " of " << calls[op]);
          const std::size_t handles = OpenHandles();
          hostfs::ClearFaults();
          hostfs::InjectFault(operation, nth, error);
          const ::Outcome faulted = Dicewright(roll);
          hostfs::ClearFaults();
          EXPECT_EQ(faulted.out.find("secret"), std::string::npos);
          EXPECT_EQ(OpenHandles(), handles);
          const bool retried = error == EINTR && operation != Operation::Stat;
          if (retried || faulted.err == expected.err) {
            EXPECT_EQ(faulted.status, expected.status);
            EXPECT_EQ(faulted.out, expected.out);
            EXPECT_EQ(faulted.err, expected.err);
            continue;
          }
          EXPECT_EQ(faulted.status, kExitTableFailed);
          EXPECT_EQ(faulted.out, "");
          EXPECT_EQ(faulted.err.rfind("dicewright: " + scratch.path(), 0), 0u)
              << faulted.err;
          EXPECT_NE(faulted.err.find(
                        ErrorMessage(hostfs::ErrorForErrno(error, false))),
                    std::string::npos)
              << faulted.err;
        }
      }
    // The walk reached the calls of its way of opening.
    EXPECT_GT(calls[static_cast<int>(Operation::Open)], 1);
    EXPECT_GT(calls[static_cast<int>(Operation::Stat)], 0);
    if (GetParam()) {
      EXPECT_GT(calls[static_cast<int>(Operation::OpenDirectory)], 2);
    }
  }
}

std::string WalkName(const ::testing::TestParamInfo<bool>& walk) {
  return walk.param ? "Parts" : "Kernel";
}

INSTANTIATE_TEST_SUITE_P(Walks, NestedReadFaults, ::testing::Bool(), WalkName);

// -o onto a link that points at nothing: whichever call fails, the link
// stays a link, and the file it points at is either not there or complete.
TEST_F(FaultWalk, CommandLineOutputThroughADanglingLinkKeepsTheLink) {
  const std::string table = "Treasure\r\nCopper coins {70}\r\nA gem {30}\r\n";
  auto lay = [&] {
    Lay({{"hoard.tin", table}});
    std::filesystem::create_symlink("real.md", scratch_ / "out.md");
  };
  std::string message;
  auto run = [&] { return ExportToOut(message); };
  std::string new_text;
  auto check = [&](int error) {
    EXPECT_TRUE(std::filesystem::is_symlink(scratch_ / "out.md"));
    const bool written = std::filesystem::exists(scratch_ / "real.md");
    if (written) {
      const std::string now = scratch_.Read("real.md");
      if (new_text.empty()) new_text = now;
      EXPECT_EQ(now, new_text);
      EXPECT_EQ(Entries(),
                (std::vector<std::string>{"hoard.tin", "out.md", "real.md"}));
    } else {
      EXPECT_NE(error, 0);
      EXPECT_EQ(Entries(), (std::vector<std::string>{"hoard.tin", "out.md"}));
    }
  };
  walker_.IgnoreNumbers();
  walker_.Walk(lay, run, check);
  walker_.PrintFigures("command line -o through a dangling link");
}

}  // namespace
