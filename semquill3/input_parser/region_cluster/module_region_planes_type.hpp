// The region border planes of one simulation axis: every border coordinate
// of every region along the axis, with the number of the region it belongs to.
#pragma once

#include <vector>

namespace sq3 {

struct region_planes_type {
    std::vector<int> region_number;  // region that contributed the plane
    std::vector<double> coordinates; // the plane's coordinate on the axis, in nm
};

} // namespace sq3
