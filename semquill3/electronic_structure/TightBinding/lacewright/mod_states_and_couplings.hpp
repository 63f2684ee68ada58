// Names of orbital states and couplings checked against a reference list.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace sq3::lacewright {

// For each name of `names`, in order, the position (from 1) of the first
// equal entry of `reference`. Names are compared blank-padded and
// case-sensitively; blank reference entries take part like any other. A
// name without an equal entry prints both lists and stops the run.
std::vector<int> check_names(std::span<const std::string> names, std::span<const std::string> reference);

} // namespace sq3::lacewright
