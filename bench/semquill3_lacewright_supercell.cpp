// The GaAs supercell of the atomistic engine with its nearest-neighbour
// lists (periodic along x and y, open (001) faces): about 10^4 and 10^5
// atoms, unstrained. Prints the atoms, the dangling bonds, the time of each
// size and their ratio.
// Usage: bench_semquill3_lacewright_supercell
#include "common/output.hpp"
#include "lacewright_gaas_cells.hpp"

#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

using namespace sq3;
namespace lw = sq3::lacewright;

double build(const lw::vec3<int>& cells, int& atoms, int& dangling) {
    lacewright_gaas::matrix("xy");
    std::ostringstream quiet;
    out::set_stream(&quiet);
    const auto t0 = std::chrono::steady_clock::now();
    lacewright_gaas::cells(cells);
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
