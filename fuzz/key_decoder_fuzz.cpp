// The terminal's key decoder on arbitrary characters and timings: every key
// it gives is a PC key text, it never gives more keys than it was given
// characters, asking it for the time between characters changes nothing,
// and once it has been silent past the delay (a terminal string's pause,
// where that is longer) no sequence or string is left begun.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/terminal_keys.h"
#include "toolkit/text.h"

namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

std::vector<std::string> Drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// A scan code after code 0, or one character: a byte of ASCII, or the
// UTF-8 of a character beyond it.
bool IsPcKeyText(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return true;
  return !key.empty() && CharacterAt(key, 0).size == key.size() &&
         !IsStrayByte(key, 0);
}

}  // namespace

// Each input byte is a character (as a code point, so that the upper half
// stands for characters outside ASCII); 0xFF takes the next byte as the
// milliseconds that pass before the next character.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Input input(data, size);
  const milliseconds delay(input.Number(60));
  KeyDecoder fed(delay);
  KeyDecoder ticked(delay);
  Clock::time_point now{};
  std::size_t characters = 0;
  std::vector<std::string> keys;
  std::vector<std::string> ticked_keys;
  while (!input.empty()) {
    const std::uint8_t byte = input.Byte();
    if (byte == 0xFF) {
      now += milliseconds(input.Byte());
      continue;
    }
    ++characters;
    ticked.Tick(now);
    fed.Feed(byte, now);
    ticked.Feed(byte, now);
    for (std::string& key : Drain(fed)) keys.push_back(std::move(key));
    for (std::string& key : Drain(ticked))
      ticked_keys.push_back(std::move(key));
  }
  now += std::max(delay, KeyDecoder::kStringPause) + milliseconds(1);
  fed.Tick(now);
  ticked.Tick(now);
  for (std::string& key : Drain(fed)) keys.push_back(std::move(key));
  for (std::string& key : Drain(ticked)) ticked_keys.push_back(std::move(key));

  FUZZ_CHECK(!fed.Deadline(), "a sequence is left begun after the delay");
  FUZZ_CHECK(keys.size() <= characters, "more keys than characters");
  FUZZ_CHECK(keys == ticked_keys, "asking for the time changed the keys");
  for (const std::string& key : keys) {
    FUZZ_CHECK(IsPcKeyText(key), "a key that is no PC key text");
  }
  return 0;
}
