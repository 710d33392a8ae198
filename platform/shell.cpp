/*
 * Turns a command text into an argument list, runs it in a child process and waits for its end.
 * PlanCommand picks the words from the text and the environment and starts nothing itself;
 * RunPlannedCommand takes such a plan, forks, and returns either the exit code or the reason the
 * start failed. Meanwhile the parent ignores interrupt and quit from the keyboard, and the child
 * gets the terminal even where the program's own input or output is redirected. CommandText writes
 * an argument list as one line that a POSIX shell splits into the same words.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// DOS command names are the same in any case.
bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only text is raised to upper case, so word has to be given in it.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

bool OnPath(const std::string& name) {
  std::string path = Environment("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(':', start);
    std::string directory = path.substr(start, end - start);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    struct stat info {};
    // A directory can pass the X_OK test too, so only regular files count.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// $VISUAL, else $EDITOR, each possibly with options ("code -w"); else the
// first editor the host has.
std::vector<std::string> EditorWords() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> words = Words(Environment(variable));
    if (!words.empty()) return words;
  }
  for (const char* name : {"editor", "nano", "vi"}) {
    if (OnPath(name)) return {name};
  }
  // Keeps the argument list from being empty; a failed exec then supplies the error.
  return {"vi"};
}

// Like system(): while the command runs, the keyboard's signals are its.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsIgnored() { Restore(); }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;
  // Also called in the child, which never runs the destructor: it leaves by exec or _exit.
  void Restore() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

void HandOverTerminal() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return;
  if (!isatty(STDIN_FILENO)) dup2(tty, STDIN_FILENO);
  if (!isatty(STDOUT_FILENO)) dup2(tty, STDOUT_FILENO);
  // A tty that came in as descriptor 0, 1 or 2 filled a closed standard stream and has to stay
  // open.
  if (tty > STDERR_FILENO) close(tty);
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string StartFailure(int error) { return std::strerror(error); }

bool IsPlainWordCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("@%_+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

CommandPlan PlanCommand(const std::string& command,
                        const HostPathMapper& to_host_path) {
  // COMSPEC comes before everything else, even NOTEPAD and SORT, and gets the command as one
  // unsplit argument.
  std::string comspec = Environment("COMSPEC");
  if (!comspec.empty()) {
    if (command.empty()) return {{comspec}, true};
    return {{comspec, "/C", command}, true};
  }
  if (command.empty()) {
    std::string shell = Environment("SHELL");
    return {{shell.empty() ? "/bin/sh" : shell}};
  }
  std::string_view text = Trimmed(command);
  std::string_view word = text.substr(0, text.find_first_of(" \t"));
  if (SameWord(word, "NOTEPAD")) {
    CommandPlan plan{EditorWords()};
    // The rest of the line is one path, blanks included: NOTEPAD MY FILE.TXT adds a single word to
    // argv.
    std::string_view path = Trimmed(text.substr(word.size()));
    if (!path.empty()) plan.argv.push_back(to_host_path(std::string(path)));
    return plan;
  }
  // Compares the whole text, so SORT with arguments goes to the shell.
  if (SameWord(text, "SORT")) return {{"sort"}};
  return {{"/bin/sh", "-c", command}};
}

CommandOutcome RunPlannedCommand(const CommandPlan& plan) {
  std::vector<std::string> words = plan.argv;
  std::vector<char*> argv;
  // The pointers lead into words, which must not change until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; it closes unwritten
  // when the exec succeeds.
  std::array<int, 2> report{};
  if (pipe2(report.data(), O_CLOEXEC) != 0) return {StartFailure(errno)};

  // Set up before the fork, so that no Ctrl-C can end the parent in between. The child has to undo
  // it, since ignored signals stay ignored across an exec.
  KeyboardSignalsIgnored keyboard;
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    return {StartFailure(error)};
  }
  if (child == 0) {
    keyboard.Restore();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    HandOverTerminal();
    execvp(argv[0], argv.data());
    int error = errno;
    WriteAll(report[1],
             std::string_view(reinterpret_cast<char*>(&error), sizeof error));
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which must not
    // be run or flushed twice.
    _exit(127);
  }
  // While the parent held the write end open, the read below would never see the end of the pipe.
  close(report[1]);
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A whole int arrives only when exec failed. The child has been waited for by then either way,
  // so it leaves no zombie.
  if (got == static_cast<ssize_t>(sizeof error)) return {StartFailure(error)};
  // A command ended by SIGINT, signal 2, gives 130, as shells report it.
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {"", code};
}

std::string CommandText(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& word : argv) {
    if (!text.empty()) text += ' ';
    // An empty word must be written as '' or it would vanish from the line.
    if (!word.empty() &&
        std::all_of(word.begin(), word.end(), IsPlainWordCharacter)) {
      text += word;
      continue;
    }
    // A quote within the word closes the quotes, stands escaped, and opens
    // them again.
    text += '\'';
    for (char c : word) {
      if (c == '\'') {
        text += "'\\''";
      } else {
        text += c;
      }
    }
    text += '\'';
  }
  return text;
}
