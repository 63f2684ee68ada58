/*
 * Fills the coordinate array with cell centres in nm: for delta = 2, points 1 and 2 get 0.1 and
 * 0.3.
 */
#include "green/grid_point_coordinates.hpp"

#include "green/numerical_constants.hpp"

namespace sq3::subroutines {

void setgridpointcoordinates_nm() {
    namespace nc = numerical_constants;
    nc::x_coordv.fill(0.0);
    for (int i = 1; i <= nc::nz; ++i)
        nc::x_coordv(i) = (i - 0.5) * nc::delta / 10.0;
}

} // namespace sq3::subroutines
