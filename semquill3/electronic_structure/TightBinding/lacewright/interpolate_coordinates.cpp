// Linear interpolation of the displacement field onto the atoms.
#include "electronic_structure/TightBinding/lacewright/interpolate_coordinates.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <stdexcept>

namespace sq3::lacewright {

namespace {

// Two grid points in the wrong order would leave an atom without a bracket
// or divide by a zero spacing.
void check_increasing(std::span<const double> grid) {
    const int n = static_cast<int>(grid.size());
    for (int k = 1; k < n; ++k) {
        if (at1(grid, k + 1) > at1(grid, k)) continue;
        out::line("");
        out::line("ERROR in routine 'linear_interp_1d' : the grid coordinates do not increase strictly :");
        out::write("(A,I0,A,ES14.6,A,I0,A,ES14.6,A)",
                   {"grid point ", k, " at", at1(grid, k), " Angstrom, grid point ", k + 1, " at",
                    at1(grid, k + 1), " Angstrom."});
        out::line("");
        stop();
    }
}

} // namespace

void linear_interp_1d(std::span<const double> grid, std::span<const vec3<double>> field,
                      std::span<const double> atoms, std::span<vec3<double>> result) {
    if (field.size() != grid.size() || result.size() != atoms.size())
        throw std::invalid_argument("linear_interp_1d: field or result sized unlike grid or atoms");
    std::fill(result.begin(), result.end(), vec3<double>{0.0, 0.0, 0.0});
    const int n = static_cast<int>(grid.size());
    if (n == 0) return;
    check_increasing(grid);
    const int n_atoms = static_cast<int>(atoms.size());
    for (int j = 1; j <= n_atoms; ++j) {
        const double z = at1(atoms, j);
        // The first grid point above z; the one before it is the last at or below z.
        const int upper = static_cast<int>(std::upper_bound(grid.begin(), grid.end(), z) - grid.begin()) + 1;
        vec3<double>& u = at1(result, j);
        if (upper == 1) {
            u = at1(field, 1);
        } else if (upper > n) {
            u = at1(field, n);
        } else {
            const double x1 = at1(grid, upper - 1);
            const double x2 = at1(grid, upper);
            const vec3<double>& u1 = at1(field, upper - 1);
            const vec3<double>& u2 = at1(field, upper);
            for (int c = 1; c <= 3; ++c)
                at1(u, c) = (at1(u2, c) - at1(u1, c)) / (x2 - x1) * (z - x1) + at1(u1, c);
        }
    }
}

} // namespace sq3::lacewright
