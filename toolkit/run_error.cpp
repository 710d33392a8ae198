#include "toolkit/run_error.h"

#include <cstdio>
#include <map>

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

}  // namespace

RunTimeError::RunTimeError(int number, std::string module)
    : number_(number), module_(std::move(module)) {
  what_ = ErrorMessage(number_) + " in module " + module_;
}

const char* RunTimeError::what() const noexcept { return what_.c_str(); }

void RaiseError(int number, const char* module) {
  throw RunTimeError(number, module);
}

int RegisterErrorMessage(int number, const char* message) {
  RegisteredMessages()[number] = message;
  return number;
}

std::string ErrorMessage(int number) {
  for (const ErrorText& text : kErrorTexts)
    if (text.number == number) return text.message;
  const auto found = RegisteredMessages().find(number);
  return found == RegisteredMessages().end() ? "Unprintable error" : found->second;
}

std::string ErrorReportText(const RunTimeError& error) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X",
                ModuleSegment(error.module()),
                static_cast<unsigned>(error.number()) * 16u & 0xFFFFu);
  return "\r\n" + ErrorMessage(error.number()) + " in module " +
         error.module() + " at address " + address + "\r\n";
}

void EndProgram() { throw ProgramEnd{0}; }
