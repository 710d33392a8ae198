// The command line's rolls in process, on tables written into a scratch
// directory, and their output taken apart.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"

inline std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class RollingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
  }

  std::string Table(const std::string& name, const std::string& text) {
    return scratch_.Write(name, text);
  }

  // Each line's value and text, "VALUE  TEXT".
  static std::vector<std::pair<int, std::string>> Rolls(
      const std::string& out) {
    std::vector<std::pair<int, std::string>> rolls;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t gap = line.find("  ");
      EXPECT_NE(gap, std::string::npos) << line;
      rolls.emplace_back(std::stoi(line.substr(0, gap)), line.substr(gap + 2));
    }
    return rolls;
  }

  // The texts alone, whatever the die gave.
  static std::vector<std::string> Texts(const std::string& out) {
    std::vector<std::string> texts;
    for (const auto& roll : Rolls(out)) texts.push_back(roll.second);
    return texts;
  }

  ScratchDirectory scratch_;
};
