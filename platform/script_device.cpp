#include "platform/script_device.h"

ScriptDevice::ScriptDevice(std::vector<std::string> keys)
    : keys_(keys.begin(), keys.end()) {}

void ScriptDevice::AddKeys(const std::vector<std::string>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptDevice::Present(const ScreenCells&) { ++presents; }

std::string ScriptDevice::PollKey() {
  if (keys_.empty()) {
    if (++empty_polls_ > empty_poll_limit)
      throw ScriptExhausted("script device: polled without end, no key left");
    return "";
  }
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string ScriptDevice::WaitKey() {
  while (!keys_.empty() && keys_.front().empty()) keys_.pop_front();
  if (keys_.empty())
    throw ScriptExhausted("script device: a wait for a key found no key left");
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

// A wait with a limit is a poll that may take its time: the key "" is one
// such wait that finds no key, as it is one poll. A wait without a limit
// passes over them all.
bool ScriptDevice::WaitForKey(int milliseconds) {
  if (milliseconds >= 0) {
    if (keys_.empty()) {
      if (++empty_polls_ > empty_poll_limit)
        throw ScriptExhausted("script device: waited without end, no key left");
      return false;
    }
    if (keys_.front().empty()) {
      keys_.pop_front();
      return false;
    }
    return true;
  }
  while (!keys_.empty() && keys_.front().empty()) keys_.pop_front();
  return !keys_.empty();
}
