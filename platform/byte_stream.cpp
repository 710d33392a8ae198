/*
 * Bytes written to a sink gather in its buffer or go straight to Send, and one failed Send makes
 * later writes do nothing. The sources answer Read with a count, where 0 means the end.
 */
#include "platform/byte_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

void ByteSink::Write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (tied_ != nullptr) tied_->Flush();
  if (!buffered_) {
    failed_ = !Send(bytes);
    return;
  }
  // Held bytes leave first to keep the order: with 16000 held, a piece of 1000 would pass 16384,
  // so the 16000 are sent before it.
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return;
  // A piece as large as the buffer goes out as it is, not copied first.
  if (bytes.size() >= kBufferSize) {
    failed_ = !Send(bytes);
    return;
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_ += bytes;
}

bool ByteSink::Flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !Send(buffer_);
  // Cleared after a failure too, so a later Flush cannot send the same bytes again.
  buffer_.clear();
  return !failed_;
}

bool DescriptorSink::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = write(fd_, bytes.data(), bytes.size());
    if (sent < 0 && errno == EINTR) continue;
    // A write of nothing would never end.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

long DescriptorSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd_, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

long StringSource::Read(char* buffer, std::size_t size) {
  // at_ never passes the size, so the subtraction cannot wrap; at the end count is 0.
  const std::size_t count = std::min(size, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, count);
  at_ += count;
  return static_cast<long>(count);
}
