// The GaAs supercell of the atomistic engine with its nearest-neighbour
// lists (periodic along x and y, open (001) faces): about 10^4 and 10^5
// atoms, unstrained. Prints the atoms, the dangling bonds, the time of each
// size and their ratio.
// Usage: bench_semquill3_lacewright_supercell
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

using namespace sq3;
namespace lw = sq3::lacewright;

double build(const lw::vec3<int>& cells, int& atoms, int& dangling) {
    run_state::reset_all();
    const double a = 5.65325;
    lw::parameter.emach = std::ldexp(1.0, -52);
    lw::parameter.ion_data.resize(1);
    lw::ion_orbit ga;
    ga.name = "Ga";
    lw::ion_orbit as;
    as.name = "As";
    at1(lw::parameter.ion_data, 1).ion = {ga, as};
    lw::parameter.u_par = {0.0};
    lw::parameter.max_near = 1;
    lw::parameter.periodic_bc = "xy";
    for (int d = 1; d <= 3; ++d)
        at1(lw::parameter.matrix_end, d) = (at1(cells, d) + 0.5) * a;
    lw::lattice_vectors();
    const std::vector<double> grid{0.0, 1000.0};
    const std::vector<double> field(6, 0.0);
    const lw::orientation identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::ostringstream quiet;
    out::set_stream(&quiet);
    const auto t0 = std::chrono::steady_clock::now();
    lw::super_cell({a, a, a}, "cub", identity, matrix_view<const double>(field.data(), 3, 2), grid);
    const auto t1 = std::chrono::steady_clock::now();
    out::set_stream(nullptr);
    atoms = lw::parameter.n_basis;
    dangling = lw::parameter.n_dg_bond;
    return std::chrono::duration<double>(t1 - t0).count();
}

} // namespace

int main() {
    int atoms_small = 0;
    int atoms_large = 0;
    int dangling_small = 0;
    int dangling_large = 0;
    const double small = build({10, 10, 13}, atoms_small, dangling_small);
    const double large = build({23, 23, 24}, atoms_large, dangling_large);
    std::printf("supercell and neighbour lists: %d atoms, %d dangling bonds: %.3f s\n", atoms_small,
                dangling_small, small);
    std::printf("supercell and neighbour lists: %d atoms, %d dangling bonds: %.3f s\n", atoms_large,
                dangling_large, large);
    std::printf("time ratio %.2f for an atom ratio of %.2f\n", large / small,
                static_cast<double>(atoms_large) / atoms_small);
    return 0;
}
