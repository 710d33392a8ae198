#include "toolkit/run_error.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "platform/device.h"
#include "toolkit/text.h"

namespace {

// The messages of the application's own error numbers.
std::map<int, const char*>& RegisteredMessages() {
  static std::map<int, const char*> messages;
  return messages;
}

// A stable code location for the report: the module's name hashed into the
// segment, the error number into the offset, so that a place reads the same
// on every run.
unsigned ModuleSegment(const std::string& module) {
  unsigned hash = 0x811C;
  for (unsigned char c : module) hash = (hash * 31u + c) & 0xFFFFu;
  return hash;
}

// A host name or a result text may hold control codes, which the console
// would act on and the terminal would take as commands once the report is
// written again: those of ASCII, and in UTF-8 the C1 codes (U+009B is a
// terminal's CSI) and the bidirectional controls, which would reorder the
// lines after them. Each becomes one "?".
std::string Printable(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (ch.code < ' ' || (ch.code >= 0x7F && ch.code < 0xA0) ||
        IsBidiControl(ch.code))
      shown += '?';
    else
      shown.append(text, at, ch.size);
    at += ch.size;
  }
  return shown;
}

std::string FileLine(const FileContext& file) {
  std::string line =
      file.line > 0 ? "line " + std::to_string(file.line) + " of " : "file ";
  line += file.dos_path;
  if (!file.host_path.empty() && file.host_path != file.dos_path)
    line += " (" + file.host_path + ")";
  line = Printable(line) + "\r\n";
  if (!file.problem.empty()) line += Printable(file.problem) + "\r\n";
  if (!file.left_behind.empty())
    line += Printable("temporary file " + file.left_behind +
                      " could not be removed") +
            "\r\n";
  return line;
}

}  // namespace

RunTimeError::RunTimeError(int number, std::string module, std::string message)
    : number_(number),
      module_(std::move(module)),
      message_(message.empty() ? ErrorMessage(number) : std::move(message)) {
  what_ = message_ + " in module " + module_;
}

RunTimeError::RunTimeError(int number, std::string module, FileContext file)
    : RunTimeError(number, std::move(module)) {
  file_ = std::move(file);
}

const char* RunTimeError::what() const noexcept { return what_.c_str(); }

void RaiseError(int number, const char* module) {
  throw RunTimeError(number, module);
}

void RaiseError(int number, const char* module, FileContext file) {
  throw RunTimeError(number, module, std::move(file));
}

int RegisterErrorMessage(int number, const char* message) {
  RegisteredMessages()[number] = message;
  return number;
}

std::string ErrorMessage(int number) {
  for (const ErrorText& text : kErrorTexts)
    if (text.number == number) return text.message;
  const auto found = RegisteredMessages().find(number);
  return found == RegisteredMessages().end() ? "Unprintable error"
                                             : found->second;
}

std::string ErrorReportText(const RunTimeError& error) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X",
                ModuleSegment(error.module()),
                static_cast<unsigned>(error.number()) * 16u & 0xFFFFu);
  std::string text = "\r\n" + Printable(error.message()) + " in module " +
                     error.module() + " at address " + address + "\r\n";
  if (error.file()) text += FileLine(*error.file());
  return text;
}

void EndProgram() { throw ProgramEnd{0}; }
