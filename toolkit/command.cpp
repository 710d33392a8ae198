#include "toolkit/command.h"

#include "platform/device.h"
#include "platform/hostfs.h"
#include "platform/shell.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

constexpr const char* kModule = "COMMAND";
constexpr std::size_t kLongestCommand = 124;

std::string g_command_line;

// A path that names no file yet (or no valid one) goes to the editor as it
// stands, so that the editor can report it.
std::string HostPathOf(const std::string& dos_path) {
  hostfs::Target target = hostfs::FindTarget(dos_path);
  return target.error == hostfs::kOk ? target.host_path : dos_path;
}

}  // namespace

void RunCommand(std::string_view text) {
  if (text.size() > kLongestCommand) RaiseError(5, kModule);
  Device& device = CurrentDevice();
  device.Suspend();
  CommandOutcome outcome = RunCommandLine(std::string(text), HostPathOf);
  device.Resume();
  PresentScreen();
  if (outcome.start == CommandStart::NoMemory) RaiseError(7, kModule);
  if (outcome.start == CommandStart::Failed) RaiseError(5, kModule);
}

void SetCommandLine(int argc, char** argv) {
  g_command_line.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) g_command_line += ' ';
    g_command_line += argv[i];
  }
}

void ResetCommandLine() { g_command_line.clear(); }

std::string CommandTail() {
  std::size_t start = g_command_line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::string tail;
  for (std::size_t i = start; i < g_command_line.size(); ++i) {
    char c = g_command_line[i];
    if (c == '\r' || c == '\0') break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    tail += c;
  }
  return tail;
}
