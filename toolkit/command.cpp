#include "toolkit/command.h"

#include <string>

#include "platform/device.h"
#include "platform/hostfs.h"
#include "platform/shell.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

constexpr const char* kModule = "COMMAND";
constexpr std::size_t kLongestDosCommand = 124;

std::string g_command_line;

// A path that names no file yet (or no valid one) goes to the editor as it
// stands, so that the editor can report it.
std::string HostPathOf(const std::string& dos_path) {
  hostfs::Target target = hostfs::FindTarget(dos_path);
  return target.error == kOk ? target.host_path : dos_path;
}

// Stays until a key, so that the redraw that follows does not wipe it.
void ShowCommandFailure(std::string notice) {
  // A host file name may hold control codes, which printing would act on.
  for (char& c : notice) {
    if (static_cast<unsigned char>(c) < ' ') c = '?';
  }
  SetColour(kWhite, kBlack);
  ClearViewport();
  Print(notice);
  PrintLine();
  Print("Hit any key to continue", Ending::None);
  // Keys typed while the command ended must not answer it unseen.
  CurrentDevice().DiscardKeys();
  NextKey();
}

}  // namespace

void RunCommand(std::string_view text) {
  const CommandPlan plan = PlanCommand(std::string(text), HostPathOf);
  if (plan.dos_processor && text.size() > kLongestDosCommand)
    RaiseError(kIllegalFunctionCall, kModule);
  Device& device = CurrentDevice();
  device.Suspend();
  const CommandOutcome outcome = RunPlannedCommand(plan);
  device.Resume();
  PresentScreen();
  if (!outcome.start_failure.empty()) {
    ShowCommandFailure(CommandText(plan.argv) +
                       " could not be started: " + outcome.start_failure);
  } else if (outcome.exit_code != 0) {
    ShowCommandFailure(CommandText(plan.argv) + " ended with status " +
                       std::to_string(outcome.exit_code));
  }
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
