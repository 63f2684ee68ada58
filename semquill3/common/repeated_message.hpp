// A message that may repeat once per cell, flight or step: the first `shown`
// occurrences are printed in full, the others only counted, so that a loop
// cannot flood the output; the caller then reports the count not shown.
#pragma once

#include <cstdint>

namespace sq3::out {

class repeated_message {
  public:
    explicit repeated_message(int shown = 3) : shown_(shown) {}
    // Counts an occurrence; true when it is to be printed in full.
    bool next() { return ++count_ <= shown_; }
    // The occurrences counted but not printed.
    std::int64_t not_shown() const { return count_ > shown_ ? count_ - shown_ : 0; }
    void reset() { count_ = 0; }

  private:
    int shown_;
    std::int64_t count_ = 0;
};

} // namespace sq3::out
