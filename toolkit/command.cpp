#include "toolkit/command.h"

#include "platform/device.h"
#include "platform/hostfs.h"
#include "platform/shell.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

constexpr const char* kModule = "COMMAND";
constexpr std::size_t kLongestCommand = 124;

std::string command_line;

// A path that names no file yet (or no valid one) goes to the editor as it
// stands, so that the editor can report it.
std::string HostPathOf(const std::string& dos_path) {
  hostfs::Target target = hostfs::FindTarget(dos_path);
  return target.error == kOk ? target.host_path : dos_path;
}

}  // namespace

void RunCommand(std::string_view text) {
  if (text.size() > kLongestCommand) RaiseError(kIllegalFunctionCall, kModule);
  Device& device = CurrentDevice();
  device.Suspend();
  CommandOutcome outcome = RunCommandLine(std::string(text), HostPathOf);
  device.Resume();
  PresentScreen();
  if (outcome.start == CommandStart::NoMemory) RaiseError(kOutOfMemory, kModule);
  if (outcome.start == CommandStart::Failed) RaiseError(kIllegalFunctionCall, kModule);
}

void SetCommandLine(int argc, char** argv) {
  command_line.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
}

std::string CommandTail() {
  std::size_t start = command_line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::string tail;
  for (std::size_t i = start; i < command_line.size(); ++i) {
    char c = command_line[i];
    if (c == '\r' || c == '\0') break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    tail += c;
  }
  return tail;
}
