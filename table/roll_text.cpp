#include "table/roll_text.h"

#include <algorithm>

void RollText::Grow(std::size_t bytes) {
  // Doubled, so that a long run of rolls grows it a few times in all.
  const std::size_t held = size();
  const std::size_t room =
      std::max(2 * static_cast<std::size_t>(end_ - buffer_.get()),
               held + bytes + kBlock);
  // Left unset, as make_unique_for_overwrite would, which the WebAssembly
  // build's library lacks.
  std::unique_ptr<char[]> grown(new char[room]);
  if (held > 0) std::memcpy(grown.get(), buffer_.get(), held);
  buffer_ = std::move(grown);
  at_ = buffer_.get() + held;
  end_ = buffer_.get() + room;
}
