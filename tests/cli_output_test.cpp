// The command line as a user's shell runs it: the real program with its
// standard output on a terminal (a pseudo-terminal), into a pipe, or on a
// full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

// A table shared by someone else: a clear, a clipboard write (OSC 52), a
// CSI as one C1 code and a right-to-left override.
const std::string kClear = "\x1b[2J";
const std::string kClipboard = "\x1b]52;c;aGVsbG8=\x07";
const std::string kCsi = "\xc2\x9b";
const std::string kOverride = "\xe2\x80\xae";
// Strings at namespace scope in one file are set up from top to bottom, so this and kSequences
// must stay below the four sequences they copy. The clear is in the title; each other sequence is
// in a result of its own.
const std::string kHostile = "Loot" + kClear + "\r\nCopper" + kClipboard +
                             "coins {70}\r\nSilver" + kCsi +
                             "2J coins {25}\r\nA gem" + kOverride + " {5}\r\n";

struct Hostile {
  const char* name;
  std::string bytes;
};
const Hostile kSequences[] = {{"clear", kClear},
                              {"clipboard", kClipboard},
                              {"csi", kCsi},
                              {"override", kOverride}};

enum class Output { kTerminal, kPipe, kFull };

struct Ran {
  std::string out;  // on a terminal, standard error is there too
  std::string err;
  // Stays -1 when the pipes could not be made; a child ended by a signal gives -1 too.
  int status = -1;
};

std::string ReadAll(int fd) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // A terminal whose other side has ended reads as EIO.
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

int StatusOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs in the child after the fork and does not come back: execv replaces the process, and if it
// fails _exit ends it with 127, without running the exit handlers or flushing the buffers copied
// from the test.
[[noreturn]] void Exec(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  static std::string binary = DW_BINARY;
  argv.push_back(binary.data());
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

Ran RunProgram(const std::vector<std::string>& arguments, Output output,
               const std::string& directory) {
  Ran ran;
  if (output == Output::kTerminal) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      Exec(arguments);
    }
    // Read to the end before waiting: a child that writes more than the terminal's buffer holds
    // would block, and a wait placed first would not return.
    ran.out = ReadAll(terminal);
    close(terminal);
    ran.status = StatusOf(child);
    return ran;
  }
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return ran;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int full = open("/dev/full", O_WRONLY);
    dup2(output == Output::kFull ? full : out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    Exec(arguments);
  }
  // The parent's copies of the write ends must go, or the reads below would not come to an end of
  // file once the child is gone.
  close(out[1]);
  close(err[1]);
  // Both pipes at once, so that neither fills while the other is read.
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[] = {&ran.out, &ran.err};
  int open_pipes = 2;
  while (open_pipes > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      // poll skips a descriptor of -1, which marks a pipe already ended. Any event counts, so a
      // hang-up without data leads to a read of 0 and closes that pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        into[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  ran.status = StatusOf(child);
  return ran;
}

struct OutputCase {
  const char* what;
  std::vector<std::string> arguments;
  // The sequences that stay into a pipe, because txt, htm and csv are data;
  // htm writes every character beyond ASCII as a reference, csv no title.
  std::string kept;
  // Lets a failing case print its name instead of the bytes of its object.
  friend std::ostream& operator<<(std::ostream& out, const OutputCase& c) {
    return out << c.what;
  }
};

class CliOutputTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  // The second file's only line after the title has no share, so check has a problem to tell, with
  // the path in it.
  void SetUp() override {
    scratch_.Write("evil.tin", kHostile);
    // A path can hold the same codes; the messages name it.
    scratch_.Write("name" + kClear + ".tin", "Loot\r\nNo share\r\n");
  }
  Ran RunIn(Output output) {
    return RunProgram(GetParam().arguments, output, scratch_.path());
  }
  ScratchDirectory scratch_;
};

TEST_P(CliOutputTest, NoTableTextDrivesATerminal) {
  const Ran ran = RunIn(Output::kTerminal);
  EXPECT_NE(ran.status, -1);
  EXPECT_FALSE(ran.out.empty());
  for (const Hostile& sequence : kSequences)
    EXPECT_EQ(ran.out.find(sequence.bytes), std::string::npos)
        << sequence.name << " reached the terminal:\n"
        << ran.out;
  // Wider than the four sequences: no escape code at all may reach the terminal, whatever sequence
  // it would begin.
  EXPECT_EQ(ran.out.find('\x1b'), std::string::npos) << ran.out;
}

TEST_P(CliOutputTest, IntoAPipeOnlyTheDataFormatsKeepTheBytes) {
  const Ran ran = RunIn(Output::kPipe);
  EXPECT_NE(ran.status, -1);
  for (const Hostile& sequence : kSequences) {
    // Both sides are yes or no, so a sequence that is missing where it should stay fails as well
    // as one that gets through. For csv, kept lacks "clear", so the title's clear must be absent.
    EXPECT_EQ(ran.out.find(sequence.bytes) != std::string::npos,
              GetParam().kept.find(sequence.name) != std::string::npos)
        << sequence.name << "\n"
        << ran.out;
    EXPECT_EQ(ran.err.find(sequence.bytes), std::string::npos)
        << sequence.name << " in the messages:\n"
        << ran.err;
  }
}

// An OutputCase without a third member has an empty kept, so none of the four sequences may be in
// its output. The seed makes the 200 rolls the same in each run. The last three cases put the
// codes into a path or an option's value, to try the messages.
INSTANTIATE_TEST_SUITE_P(
    Subcommands, CliOutputTest,
    ::testing::Values(
        OutputCase{"roll", {"roll", "evil.tin", "-n", "200", "--seed", "7"}},
        OutputCase{"check", {"check", "evil.tin"}},
        OutputCase{"export txt",
                   {"export", "evil.tin"},
                   "clear clipboard csi override"},
        OutputCase{"export htm",
                   {"export", "evil.tin", "-f", "htm"},
                   "clear clipboard"},
        OutputCase{"export csv",
                   {"export", "evil.tin", "-f", "csv"},
                   "clipboard csi override"},
        OutputCase{"export md", {"export", "evil.tin", "-f", "md"}},
        OutputCase{"export html", {"export", "evil.tin", "-f", "html"}},
        OutputCase{"export json", {"export", "evil.tin", "-f", "json"}},
        OutputCase{"a missing table's path",
                   {"roll", "missing" + kClipboard + kCsi + kOverride}},
        OutputCase{"a path in a table's problem",
                   {"check", "name" + kClear + ".tin"}},
        OutputCase{"a bad option's value",
                   {"export", "evil.tin", "-f", kClear + kOverride}}),
    [](const auto& test) {
      // A test name may hold only letters, digits and underscores: "a bad option's value" becomes
      // "a_bad_option_s_value".
      std::string name;
      for (const char c : std::string(test.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(CliOutputTest, ATerminalSeesTheControlCodesTheTableHolds) {
  ScratchDirectory scratch;
  scratch.Write("evil.tin", kHostile);
  // The gem has 5 of 100 shares, so 50 rolls need not show it; another count or seed may break the
  // last check.
  const Ran ran = RunProgram({"roll", "evil.tin", "-n", "50", "--seed", "1"},
                             Output::kTerminal, scratch.path());
  EXPECT_EQ(ran.status, 0);
  // Only the control codes are replaced, by the signs U+241B and U+2407; the printable rest of the
  // sequence stays readable.
  EXPECT_NE(ran.out.find("Copper\u241b]52;c;aGVsbG8=\u2407coins"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("Silver<U+009B>2J coins"), std::string::npos);
  EXPECT_NE(ran.out.find("A gem<U+202E>"), std::string::npos);
}

class FullDiskTest : public ::testing::TestWithParam<OutputCase> {};

// A write that fails is a failure: a script must not take an empty or cut
// output for the table.
TEST_P(FullDiskTest, AFailedWriteExitsOneAndSaysSo) {
  ScratchDirectory scratch;
  // Two plain results with equal shares, so that the status of 1 must come from the write and not
  // from the table.
  scratch.Write("loot.tin", "Loot\r\nRope {1}\r\nMap {1}\r\n");
  const Ran ran =
      RunProgram(GetParam().arguments, Output::kFull, scratch.path());
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_NE(ran.err.find("dicewright: standard output: the write failed"),
            std::string::npos)
      << ran.err;
}

INSTANTIATE_TEST_SUITE_P(
    EveryOutput, FullDiskTest,
    ::testing::Values(OutputCase{"help", {"--help"}},
                      OutputCase{"version", {"--version"}},
                      OutputCase{"roll", {"roll", "loot.tin"}},
                      OutputCase{"check", {"check", "loot.tin"}},
                      OutputCase{"export", {"export", "loot.tin"}},
                      OutputCase{"export json",
                                 {"export", "loot.tin", "-f", "json"}},
                      OutputCase{"roll help", {"roll", "--help"}},
                      OutputCase{"check help", {"check", "--help"}},
                      OutputCase{"export help", {"export", "--help"}}),
    [](const auto& test) {
      // Blanks are the only characters here that a test name may not hold: "roll help" becomes
      // "roll_help".
      std::string name;
      for (const char c : std::string(test.param.what))
        name += c == ' ' ? '_' : c;
      return name;
    });

}  // namespace
