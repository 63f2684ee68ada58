/*
 * Walks the cells of a solver's subgrid and tabulates what the optical momentum operator needs
 * from each cell's material. For every cell the material index and alloy contents are read from
 * the structure, the matching database record is evaluated for the band type, and the result is
 * scaled to hbar^2 / 2 m0 units into M and P. Both tables are reallocated on every call, after the
 * band type has been accepted.
 */
#include "physics/optics/band_parameter_grid.hpp"

#include <algorithm>
#include <array>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "numerics/units.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/structure.hpp"

namespace semquill {

void computeBandParameterGrid(const Database& database, const Structure& structure, const Subgrid& subgrid,
                              int bandType, Array<double>& M, Array<double>& P) {
    const bool kp = bandType == 56 || bandType == 57;
    const bool single =
        bandType == 1 || bandType == 2 || bandType == 4 || bandType == 8 || bandType == 16 || bandType == 32;
    if (!kp && !single) fatalMessage("band type currently not supported.");
    const int* N = subgrid.gridSize;
    M.undefine();
    P.undefine();
    M.allocate(1, N[0], 1, N[1], 1, N[2], 1, 3, 1, 3);
    P.allocate(1, N[0], 1, N[1], 1, N[2], 0, 14);
    // The loops below write neither the upper-end cells of a direction longer than one, nor the
    // off-diagonal elements of M, nor entry 14 of P, so those zeros come from here.
    std::fill(M.data(), M.data() + M.size(), 0.0);
    std::fill(P.data(), P.data() + P.size(), 0.0);
    // One view per tensor element (row a, column b) over the cells.
    Array<double> element[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            element[a][b].pointsTo(M, a + 1, b + 1);
    const double h2m = Units::hbar2_2m0;
    // Exclusive loop ends: N = 5 fills cells 1 to 4, while N = 1 is raised to 2 so that a
    // direction with a single point still gets its cell 1.
    const int L[3] = {std::max(N[0], 2), std::max(N[1], 2), std::max(N[2], 2)};
    const int* o = subgrid.offsets;
    for (int k = 1; k < L[2]; ++k)
        for (int j = 1; j < L[1]; ++j)
            for (int i = 1; i < L[0]; ++i) {
                // The structure is indexed with the subgrid's offsets added; M and P keep the
                // subgrid's own indices.
                const int x = i + o[0], y = j + o[1], z = k + o[2];
                const MaterialDb& material =
                    *database.materials[std::size_t(structure.materialIndex(x, y, z))];
                const double c1 = structure.alloy(1, x, y, z), c2 = structure.alloy(2, x, y, z),
                             c3 = structure.alloy(3, x, y, z);
                std::array<double, 14> record{};
                double diagonal[3] = {h2m, h2m, h2m};
                if (bandType == 56) record = material.kp6Parameters(c1, c2, c3);
                if (bandType == 57) record = material.kp8Parameters(c1, c2, c3);
                if (single) {
                    const std::array<double, 3> inverse = material.inverseMassTensor(bandType, c1, c2, c3);
                    for (int d = 0; d < 3; ++d)
                        diagonal[d] = h2m * inverse[std::size_t(d)];
                }
                for (int d = 0; d < 3; ++d)
                    element[d][d](i, j, k) = diagonal[d];
                for (int p = 0; p < 14; ++p)
                    P(i, j, k, p) = p == 9 || p == 10 ? record[std::size_t(p)] : h2m * record[std::size_t(p)];
            }
    for (auto& row : element)
        for (Array<double>& e : row)
            e.undefine();
}

} // namespace semquill
