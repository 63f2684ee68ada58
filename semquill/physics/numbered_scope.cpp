/*
 * Hands out scope numbers from one counter shared by all slots, starting at 1 because 0 marks a
 * free slot.
 */
#include "physics/numbered_scope.hpp"

namespace semquill {

namespace {

std::uint64_t scopes = 0;

} // namespace

NumberedScope::NumberedScope(std::uint64_t& slot) : slot_(slot), outer_(slot == 0) {
    if (outer_) slot_ = ++scopes;
}

NumberedScope::~NumberedScope() {
    if (outer_) slot_ = 0;
}

} // namespace semquill
