// Byte streams of the command line: standard output and error written
// through their descriptors, standard input read from its own, or strings in
// their place. The standard streams are not used: their set-up, paid by
// every run of the program, costs more than a short run's own work.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

// Where bytes go. Writes are kept in a buffer and sent when it fills, on
// Flush, and when the sink ends; a sink without a buffer sends each write at
// once. The first failure stops the sending for good.
class ByteSink {
 public:
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;

  void Write(std::string_view bytes);
  // Sends what the buffer holds; false once any write has failed.
  bool Flush();
  bool failed() const { return failed_; }

  ByteSink& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  ByteSink& operator<<(const std::string& text) {
    Write(text);
    return *this;
  }
  ByteSink& operator<<(const char* text) {
    Write(text);
    return *this;
  }
  ByteSink& operator<<(char c) {
    Write(std::string_view(&c, 1));
    return *this;
  }
  template <std::integral Number>
  requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) ByteSink&
  operator<<(Number number) {
    char digits[24];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, number);
    Write(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
    return *this;
  }

 protected:
  // `tied`, when given, is flushed before each write to this sink, so that
  // the messages of standard error come after the output before them.
  explicit ByteSink(bool buffered, ByteSink* tied = nullptr)
      : buffered_(buffered), tied_(tied) {}
  // Every byte sent, or false. A sink with a buffer flushes it in its
  // destructor; a failure then has no one left to tell.
  virtual bool Send(std::string_view bytes) = 0;

 private:
  static constexpr std::size_t kBufferSize = 16 * 1024;
  bool buffered_;
  ByteSink* tied_;
  bool failed_ = false;
  std::string buffer_;
};

// Writes to a file descriptor, retrying an interrupted or partial write.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd, bool buffered = true,
                          ByteSink* tied = nullptr)
      : ByteSink(buffered, tied), fd_(fd) {}
  ~DescriptorSink() override { Flush(); }

 private:
  bool Send(std::string_view bytes) override;
  int fd_;
};

// Keeps every byte, for tests and for work in process.
class StringSink final : public ByteSink {
 public:
  StringSink() : ByteSink(false) {}
  const std::string& str() const { return text_; }

 private:
  bool Send(std::string_view bytes) override {
    text_ += bytes;
    return true;
  }
  std::string text_;
};

// Where bytes come from.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: how many, 0 at the end, -1 when the
  // read failed.
  virtual long Read(char* buffer, std::size_t size) = 0;
};

// Reads a file descriptor, retrying an interrupted read.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Reads a string's bytes.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(char* buffer, std::size_t size) override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};
