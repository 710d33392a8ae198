#include "app/headless_generation.h"

#include <bit>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "app/generate_pass.h"
#include "app/model.h"
#include "platform/device.h"
#include "platform/pc_keys.h"
#include "toolkit/console.h"
#include "toolkit/values.h"

namespace {

// The user at the keyboard: it watches the bias that each pass leaves for
// the next one, and presses a key only when that bias came up before with
// the same MODIFY, for then the passes would repeat for ever.
class SearchKeys final : public Device {
 public:
  explicit SearchKeys(const SearchBounds& bounds) : bounds_(bounds) {}
  void Present(const ScreenCells&) override {}
  std::string PollKey() override { return KeyAfterPass(); }
  // The passes never wait for a key.
  std::string WaitKey() override { return keys::kEnter; }
  bool WaitForKey(int) override { return false; }

 private:
  std::string KeyAfterPass() {
    const std::uint32_t bias = std::bit_cast<std::uint32_t>(TableHeader.bias);
    if (++passes_ >= bounds_.passes) return GiveUp();
    // On the way down past the start: one key a pass.
    if (returning_ > 0) {
      --returning_;
      return Press("-", bias);
    }
    if (seen_.insert(bias).second) return "";
    if (ups_ < bounds_.modify_steps) {
      ++ups_;
      return Press("+", bias);
    }
    if (downs_ < bounds_.modify_steps) {
      if (downs_ == 0) returning_ = ups_;
      ++downs_;
      return Press("-", bias);
    }
    return GiveUp();
  }

  // A new MODIFY makes every state new again.
  std::string Press(const char* key, std::uint32_t bias) {
    seen_.clear();
    seen_.insert(bias);
    return key;
  }

  // S stops the search, as it would for the user.
  static std::string GiveUp() { return "S"; }

  SearchBounds bounds_;
  std::unordered_set<std::uint32_t> seen_{std::bit_cast<std::uint32_t>(1.0f)};
  int passes_ = 0;
  int ups_ = 0;
  int downs_ = 0;
  int returning_ = 0;
};

class DeviceInUse {
 public:
  explicit DeviceInUse(Device& device) : previous_(CurrentDevice()) {
    SetDevice(&device);
  }
  ~DeviceInUse() { SetDevice(&previous_); }
  DeviceInUse(const DeviceInUse&) = delete;
  DeviceInUse& operator=(const DeviceInUse&) = delete;

 private:
  Device& previous_;
};

}  // namespace

SearchResult GenerateWithoutScreen(const ModifyReport& report,
                                   const SearchBounds& bounds) {
  SearchKeys keys(bounds);
  const DeviceInUse in_use(keys);
  SearchResult result;
  result.modify = StartGeneration();
  const int records = WholeNumber(TableHeader.records);
  for (;;) {
    const float before = result.modify;
    const PassResult pass = RunPass(result.modify);
    ++result.passes;
    if (pass == PassResult::Succeeded) {
      result.settled = true;
      TableGenerated = 1;
      return result;
    }
    if (pass == PassResult::Stopped) return result;
    if (result.modify != before)
      report({result.passes, EntryTable[static_cast<std::size_t>(records)].high,
              TableHeader.bias, result.modify > before ? '+' : '-',
              result.modify});
  }
}
