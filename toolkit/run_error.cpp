#include "toolkit/run_error.h"

#include <cstdio>
#include <map>

namespace {

const std::map<int, const char*>& Messages() {
  static const std::map<int, const char*> messages = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {11, "Division by zero"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {200, "Too many entries in table (at most 200)"},
      {201, "Rarest result too rare for an exact table (die above d10000000)"},
  };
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

std::string ErrorMessage(int number) {
  auto found = Messages().find(number);
  return found == Messages().end() ? "Unprintable error" : found->second;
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
