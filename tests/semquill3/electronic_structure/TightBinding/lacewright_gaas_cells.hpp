// A GaAs matrix for the engine's supercell: the engine state reset, the
// ions Ga and As of object 1, cubic axes, and the unstrained supercell of a
// given number of conventional cells along each axis (half a cell of margin
// in the bounds). Shared by the supercell tests and the benchmark.
#pragma once

#include "common/one_based.hpp"
#include "common/run_state.hpp"
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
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

// The sp3s* nearest-neighbour set of P. Vogl, H. P. Hjalmarson, J. D. Dow,
// J. Phys. Chem. Solids 44, 365 (1983) for GaAs, the couplings as in the
// shipped example, with the reference names written to `dir`/states.in.
inline constexpr double es_ga = -2.6569, ep_ga = 3.6686, ess_ga = 6.7386;
inline constexpr double es_as = -8.3431, ep_as = 1.0414, ess_as = 8.5914;

inline lw::ion_orbit sp3s_ion(const char* name, double es, double ep, double ess) {
    lw::ion_orbit r;
    r.name = name;
    r.energy = std::vector<double>{es, ep, ep, ep, ess};
    r.state = std::vector<lw::fixed_text<6>>{"s", "px", "py", "pz", "s*"};
    r.ind_ref = {1, 2, 3, 4, 5};
    return r;
}

// After matrix(): the on-site and coupling tables of object 1.
inline void sp3s_star(const std::filesystem::path& dir) {
    std::ofstream(dir / "states.in")
        << "Reference numbering.\n"
           "states number = 10\n"
           " 1 s  2 px  3 py  4 pz  5 s*  6 dxy  7 dyz  8 dzx  9 dx2y2  10 dz2r2\n"
           "couplings number = 21\n"
           " 1 sss   2 sps   3 pss   4 pps   5 ppp   6 s*s*s  7 s*ss  8 ss*s\n"
           " 9 s*ps  10 ps*s  11 sds  12 dss  13 pds  14 dps  15 pdp  16 dpp\n"
           " 17 s*ds  18 ds*s  19 dds  20 ddp  21 ddd\n";
    lw::parameter.path = (dir.string() + "/").c_str();
    lw::parameter.state_file = "states.in";
    sq3::at1(lw::parameter.ion_data, 1).ion = {sp3s_ion("Ga", es_ga, ep_ga, ess_ga),
                                               sp3s_ion("As", es_as, ep_as, ess_as)};
    lw::pair_coupling p;
    p.ions = {"Ga", "As"};
    p.order = 1;
    p.ref_dist = 2.447929;
    p.coupling = std::vector<lw::fixed_text<5>>{"sss", "sps", "pss", "pps", "ppp", "s*ps", "ps*s"};
    p.energy = std::vector<double>{-1.612825, 2.504502, 1.939897, 3.027600, -0.780825, 2.081795, 2.096734};
    p.dist = std::vector<double>(7, 0.0);
    p.ind_ref = {1, 2, 3, 4, 5, 9, 10};
    lw::parameter.pair_data.resize(1);
    sq3::at1(lw::parameter.pair_data, 1).pair = {p};
}

// After cells(): the block sizes of five states per atom, no spin, no potential.
inline void hamiltonian_sizes(bool spin) {
    lw::parameter.n_st.assign(static_cast<std::size_t>(lw::parameter.n_basis), 5);
    lw::parameter.relat = spin;
    lw::parameter.n_spin = spin ? 2 : 1;
    lw::parameter.n_ham = lw::parameter.n_spin * (5 * lw::parameter.n_basis + lw::parameter.n_dg_bond);
    lw::parameter.parse_file = "parse.in";
    lw::parameter.d_h = 0.5;
    lw::parameter.e_h = 0.0;
}

} // namespace lacewright_gaas
