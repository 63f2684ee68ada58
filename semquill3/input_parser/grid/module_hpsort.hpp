// Heap sort of a vector of doubles, in place, ascending (not stable).
#pragma once

#include <span>

namespace sq3::module_hpsort {

void hpsort(std::span<double> ra);

} // namespace sq3::module_hpsort
