// A test fixture that runs real routines on the script device: the whole
// program state (app/program_state.h) starts as at program start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/script_device.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Keys(const std::vector<std::string>& keys) { device.AddKeys(keys); }
  // A row's 80 columns, or columns from..to of it, as UTF-8.
  static std::string Row(int row);
  static std::string Row(int row, int from, int to);
  // The row with trailing blanks removed.
  static std::string RowTrimmed(int row);

  ScriptDevice device;
};
