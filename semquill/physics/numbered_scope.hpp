// A numbered scope: while the outermost one lives, its slot holds a number that no scope before it had, and
// 0 again once it has ended; a scope opened inside another keeps the outer one's number. What a class keeps
// under a scope is valid while the slot holds the number it was made under, so that nothing made in one
// scope is taken in the next.
#pragma once

#include <cstdint>

namespace semquill {

class NumberedScope {
  public:
    explicit NumberedScope(std::uint64_t& slot);
    ~NumberedScope();
    NumberedScope(const NumberedScope&) = delete;
    NumberedScope& operator=(const NumberedScope&) = delete;

  private:
    std::uint64_t& slot_;
    bool outer_;
};

} // namespace semquill
