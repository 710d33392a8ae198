#include "toolkit/error_report.h"

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/device.h"
#include "toolkit/console.h"
#include "toolkit/text.h"

namespace {

// Keys typed while the error happened must not answer the question.
constexpr auto kSettleTime = std::chrono::milliseconds(300);

// Operating-system console output: CR LF is one line end, the text wraps
// without the print fit rule.
void ConsoleOutput(std::string_view text) {
  while (!text.empty()) {
    const std::size_t line_end = text.find("\r\n");
    for (std::string_view line = text.substr(0, line_end); !line.empty();) {
      const std::size_t size = CharactersSize(line, 1);
      Print(line.substr(0, size), Ending::None);
      line.remove_prefix(size);
    }
    if (line_end == std::string_view::npos) return;
    PrintLine();
    text.remove_prefix(line_end + 2);
  }
}

}  // namespace

void ShowErrorReport(const RunTimeError& error, ReportEnd end,
                     bool interactive) {
  const std::string report = ErrorReportText(error);
  if (end == ReportEnd::System) SetClosingText(report);
  ConsoleOutput(report);
  if (end == ReportEnd::System && !interactive) return;
  ConsoleOutput(end == ReportEnd::System
                    ? "\r\nHit any key to return to system"
                    : "\r\nHit any key to return to the menu");
  PresentScreen();
  std::this_thread::sleep_for(kSettleTime);
  Device& device = CurrentDevice();
  device.DiscardKeys();
  device.WaitKey();
  device.DiscardKeys();
  ConsoleOutput("\r\n");
  PresentScreen();
}
