// A device for tests: keys come from a list, the screen is read back from
// the console's model. A blocking wait with no key left throws instead of
// hanging, so that a test fails with a clear message.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device.h"

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptDevice final : public Device {
 public:
  // The key "" stands for one poll, or one wait with a limit, that finds
  // no key.
  explicit ScriptDevice(std::vector<std::string> keys = {});
  void AddKeys(const std::vector<std::string>& keys);

  void Present(const ScreenCells& cells) override;
  std::string PollKey() override;
  std::string WaitKey() override;
  bool WaitForKey(int milliseconds) override;
  void Beep() override { ++beeps; }
  void DiscardKeys() override {}

  std::size_t KeysLeft() const { return keys_.size(); }

  int beeps = 0;
  int presents = 0;
  // Polls that may find the list empty before the script counts as stuck.
  long empty_poll_limit = 10'000'000;

 private:
  std::deque<std::string> keys_;
  long empty_polls_ = 0;
};
