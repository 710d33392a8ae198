// Run-time errors and program end, carried as exceptions to the routine
// that traps them or to main.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/error_numbers.h"

// The file a run-time error concerns: its DOS path as the program was given
// it, its host path ("" when not known) and the line of it (0: none). A
// write that failed may also have left a temporary file that could not be
// removed: its host path, so that the user can remove it. A fault found in
// the line is said in a sentence.
struct FileContext {
  std::string dos_path;
  std::string host_path;
  int line = 0;
  std::string left_behind = {};
  std::string problem = {};
};

// A numbered run-time error, the module in which it arose, and the file
// involved when there is one. The message is the number's, unless the error
// was raised with a more specific one.
class RunTimeError : public std::exception {
 public:
  RunTimeError(int number, std::string module, std::string message = "");
  RunTimeError(int number, std::string module, FileContext file);
  int number() const noexcept { return number_; }
  const std::string& module() const noexcept { return module_; }
  const std::string& message() const noexcept { return message_; }
  const std::optional<FileContext>& file() const noexcept { return file_; }
  const char* what() const noexcept override;

 private:
  int number_;
  std::string module_;
  std::string message_;
  std::optional<FileContext> file_;
  std::string what_;
};

[[noreturn]] void RaiseError(int number, const char* module);
[[noreturn]] void RaiseError(int number, const char* module, FileContext file);

// The message of an error number; "Unprintable error" for one without.
std::string ErrorMessage(int number);

// Gives the report the message of an error number of the application's own.
// Pre: not a number of the list in platform/error_numbers.h. Returns the
// number, so that the application names its error where it registers it.
int RegisterErrorMessage(int number, const char* message);

// The report's text: CR LF, the message, " in module ", the name,
// " at address ", four hex digits, ":", four hex digits, CR LF. When a file
// is involved, one more line names it: "line 3 of " when the line is known,
// "file " otherwise, the DOS path, and the host path in parentheses where it
// differs, then CR LF; after it, the sentence of the line's fault and CR LF
// where there is one, and for a temporary file left behind,
// "temporary file ", its host path, " could not be removed" and CR LF.
std::string ErrorReportText(const RunTimeError& error);

// Thrown by EndProgram; unwinds to main, which returns the exit code.
struct ProgramEnd {
  int exit_code = 0;
};

// Ends the program with exit code 0. The screen keeps its contents.
[[noreturn]] void EndProgram();
