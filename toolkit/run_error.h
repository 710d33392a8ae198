// Run-time errors and program end, carried as exceptions to the routine
// that traps them or to main.
#pragma once

#include <exception>
#include <string>

#include "platform/error_numbers.h"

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

// Gives the report the message of an error number of the application's own.
// Pre: not a number of the list in platform/error_numbers.h. Returns the
// number, so that the application names its error where it registers it.
int RegisterErrorMessage(int number, const char* message);

// The report's text: CR LF, the message, " in module ", the name,
// " at address ", four hex digits, ":", four hex digits, CR LF.
std::string ErrorReportText(const RunTimeError& error);

// Thrown by EndProgram; unwinds to main, which returns the exit code.
struct ProgramEnd {
  int exit_code = 0;
};

// Ends the program with exit code 0. The screen keeps its contents.
[[noreturn]] void EndProgram();
