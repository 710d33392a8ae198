// The text of the last value a memo was asked for, kept for the next call.
// The generation's passes redraw the same values pass after pass, and
// turning a number into text is the costly part of a pass.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

class TextMemo {
 public:
  using Format = std::string (*)(float);
  explicit TextMemo(Format format) : format_(format) {}

  // Forgets the last value, as at program start.
  void Clear() { *this = TextMemo(format_); }

  const std::string& operator()(float value) {
    // Compared bit for bit, so that -0 and 0 keep their own texts.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if (!valid_ || bits != bits_) {
      text_ = format_(value);
      bits_ = bits;
      valid_ = true;
    }
    return text_;
  }

 private:
  Format format_;
  std::uint32_t bits_ = 0;
  bool valid_ = false;
  std::string text_;
};
