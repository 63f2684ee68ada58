// A GaAs matrix for the engine's supercell: the engine state reset, the
// ions Ga and As of object 1, cubic axes, and the unstrained supercell of a
// given number of conventional cells along each axis (half a cell of margin
// in the bounds). Shared by the supercell tests and the benchmark.
#pragma once

#include "common/one_based.hpp"
#include "common/run_state.hpp"
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"

#include <cmath>
#include <vector>

namespace lacewright_gaas {

namespace lw = sq3::lacewright;

inline constexpr double a = 5.65325; // GaAs lattice constant [Angstrom]
inline const lw::orientation identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The reset engine state with the GaAs matrix, first neighbours, periodic `bc`.
inline void matrix(const char* bc) {
    sq3::run_state::reset_all();
    lw::parameter.emach = std::ldexp(1.0, -52);
    lw::parameter.ion_data.resize(1);
    lw::ion_orbit ga;
    ga.name = "Ga";
    lw::ion_orbit as;
    as.name = "As";
    sq3::at1(lw::parameter.ion_data, 1).ion = {ga, as};
    lw::parameter.u_par = {0.0};
    lw::parameter.max_near = 1;
    lw::parameter.periodic_bc = bc;
    lw::lattice_vectors();
}

// Builds the supercell of `cells` conventional cells with a zero displacement field.
inline void cells(const lw::vec3<int>& cells) {
    for (int d = 1; d <= 3; ++d)
        sq3::at1(lw::parameter.matrix_end, d) = (sq3::at1(cells, d) + 0.5) * a;
    const std::vector<double> grid{0.0, 100.0};
    const std::vector<double> field(6, 0.0);
    lw::super_cell({a, a, a}, "cub", identity, sq3::matrix_view<const double>(field.data(), 3, 2), grid);
}

} // namespace lacewright_gaas
