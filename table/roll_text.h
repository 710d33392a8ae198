// The text that rolls make, written into a buffer that keeps room past its
// end: a piece of a result is copied in whole blocks, with no call, check
// of a string's append or branch on its length for each piece. A roll of a
// nested table is little more than its draw and such copies.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace roll_text {
// "00" to "99".
constexpr std::array<char, 200> DigitPairs() {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
inline constexpr std::array<char, 200> kDigitPairs = DigitPairs();
}  // namespace roll_text

class RollText {
 public:
  // A copy may write, and read its source, this far past its end.
  static constexpr std::size_t kBlock = 32;
  // The longest whole number, "-9223372036854775808".
  static constexpr std::size_t kMostDigits = 20;

  RollText() = default;
  RollText(const RollText&) = delete;
  RollText& operator=(const RollText&) = delete;

  // Writes at the end of the text. Where it writes is its own copy, which
  // the compiler keeps in registers (no byte it copies can be its own), and
  // which the text takes back when the cursor goes.
  class Cursor {
   public:
    explicit Cursor(RollText& text)
        : text_(&text), at_(text.at_), end_(text.end_) {}
    ~Cursor() { text_->at_ = at_; }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Room for `bytes` more and a block past them: the precondition of
    // each write below but Append, which writes only what it has room for.
    void Reserve(std::size_t bytes) {
      if (static_cast<std::size_t>(end_ - at_) < bytes + kBlock) {
        text_->at_ = at_;
        text_->Grow(bytes);
        at_ = text_->at_;
        end_ = text_->end_;
      }
    }
    // `size` bytes from `from`, which stays readable for a block past them.
    void CopyPadded(const char* from, std::size_t size) {
      char* to = at_;
      at_ += size;
      std::memcpy(to, from, kBlock);
      for (std::size_t done = kBlock; done < size; done += kBlock)
        std::memcpy(to + done, from + done, kBlock);
    }
    // At most kMostDigits bytes. A value below 10,000, as most that dice
    // and dies give, is written by pairs of digits, its length told by
    // branches: the values of one die mostly have one length, and the
    // branch foreseen lets the writes after it start before the value is
    // known. Inlined, so that the cursor stays in registers.
    [[gnu::always_inline]] void Number(std::int64_t value) {
      if (static_cast<std::uint64_t>(value) >= 10000) {
        at_ = std::to_chars(at_, at_ + kMostDigits, value).ptr;
        return;
      }
      const auto whole = static_cast<std::size_t>(value);
      const char* const pairs = roll_text::kDigitPairs.data();
      if (whole < 10) {
        *at_++ = static_cast<char>('0' + whole);
      } else if (whole < 100) {
        std::memcpy(at_, pairs + 2 * whole, 2);
        at_ += 2;
      } else if (whole < 1000) {
        *at_ = static_cast<char>('0' + whole / 100);
        std::memcpy(at_ + 1, pairs + 2 * (whole % 100), 2);
        at_ += 3;
      } else {
        std::memcpy(at_, pairs + 2 * (whole / 100), 2);
        std::memcpy(at_ + 2, pairs + 2 * (whole % 100), 2);
        at_ += 4;
      }
    }
    void Push(char c) { *at_++ = c; }
    // The bytes of the text so far, this cursor's included.
    std::size_t Size() const {
      return static_cast<std::size_t>(at_ - text_->buffer_.get());
    }
    void Append(std::string_view text) {
      if (text.empty()) return;  // whose data may be no pointer at all
      Reserve(text.size());
      std::memcpy(at_, text.data(), text.size());
      at_ += text.size();
    }

   private:
    RollText* text_;
    char* at_;
    char* end_;
  };

  std::string_view view() const { return {buffer_.get(), size()}; }
  std::size_t size() const {
    return static_cast<std::size_t>(at_ - buffer_.get());
  }
  void clear() { at_ = buffer_.get(); }

 private:
  void Grow(std::size_t bytes);

  std::unique_ptr<char[]> buffer_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};
