#include "platform/device.h"

#include "platform/pc_keys.h"

namespace {

// Shows nothing and has no keys; a wait on it answers Enter at once, so that
// nothing hangs before a real device is plugged in.
class NullDevice final : public Device {
 public:
  void Present(const ScreenCells&) override {}
  std::string PollKey() override { return ""; }
  std::string WaitKey() override { return keys::kEnter; }
  bool WaitForKey(int) override { return false; }
};

NullDevice g_null_device;
Device* g_current = &g_null_device;

}  // namespace

Device& CurrentDevice() { return *g_current; }

void SetDevice(Device* device) { g_current = device ? device : &g_null_device; }
