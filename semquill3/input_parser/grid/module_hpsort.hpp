// Sort of a vector of doubles, in place, ascending, in the order of a heap
// sort (not stable).
#pragma once

#include <span>

namespace sq3::module_hpsort {

void hpsort(std::span<double> ra);

} // namespace sq3::module_hpsort
