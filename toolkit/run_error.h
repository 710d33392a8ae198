// Run-time errors and program end, carried as exceptions to the routine
// that traps them or to main.
#pragma once

#include <exception>
#include <string>

// A numbered run-time error and the module in which it arose.
class RunTimeError : public std::exception {
 public:
  RunTimeError(int number, std::string module);
  int number() const noexcept { return number_; }
  const std::string& module() const noexcept { return module_; }
  const char* what() const noexcept override;

 private:
  int number_;
  std::string module_;
  std::string what_;
};

[[noreturn]] void RaiseError(int number, const char* module);

// The message of an error number; "Unprintable error" for one without.
std::string ErrorMessage(int number);

// The report's text: CR LF, the message, " in module ", the name,
// " at address ", four hex digits, ":", four hex digits, CR LF.
std::string ErrorReportText(const RunTimeError& error);

// Thrown by EndProgram; unwinds to main, which returns the exit code.
struct ProgramEnd {
  int exit_code = 0;
};

// Ends the program with exit code 0. The screen keeps its contents.
[[noreturn]] void EndProgram();
