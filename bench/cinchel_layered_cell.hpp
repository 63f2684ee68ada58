// The [001] zincblende superlattice cell of the cinchel benchmarks: one
// atom per monolayer (cations on even layers, anions a/4 (1, 1) further,
// every second pair of layers shifted by (a/2, 0)), 10 states per atom
// with spin, all 21 couplings, nearest neighbours between adjacent
// monolayers (the last and the first too) with synthetic values. On-site
// energies 1 eV and spin-orbit energies 0.05 / 0.01 eV unless the
// benchmark sets its own.
#pragma once

#include "common/one_based.hpp"
#include "electronic_structure/TightBinding/Cinchel/lattice.hpp"

#include <algorithm>
#include <limits>
#include <string>

inline sq3::cinchel::cinchel_model layered_cell(int layers, double a, const char* cation, const char* anion) {
    using namespace sq3;
    using namespace sq3::cinchel;
    cinchel_model m;
    m.lattice.eps = std::numeric_limits<double>::epsilon();
    m.lattice.prim1 = {a / 2, a / 2, 0};
    m.lattice.prim2 = {a / 2, -a / 2, 0};
    m.lattice.prim3 = {0, 0, layers * a / 4};
    m.nbasis = layers;
    m.nstates = 10;
    m.ncoup = 21;
    m.relativistic = true;
    m.no_d = 0;
    for (int t = 1; t <= layers; ++t) {
        const int l = t - 1;
        const double shift = (l % 4 >= 2) ? a / 2 : 0.0;
        const double x = shift + (l % 2 ? a / 4 : 0.0);
        m.lattice.basis.push_back({x, l % 2 ? a / 4 : 0.0, l * a / 4});
        m.basis_names.push_back(l % 2 ? anion : cation);
    }
    for (int s = 1; s <= 10; ++s)
        m.state_index.push_back(s);
    for (int k = 1; k <= 21; ++k)
        m.coup_index.push_back(k);
    m.onsite.allocate({layers, 10}, 1.0);
    m.lambda_p.assign(static_cast<std::size_t>(layers), 0.05);
    m.lambda_d.assign(static_cast<std::size_t>(layers), 0.01);
    const int npairs = pair_index(layers, layers);
    m.stars.assign(static_cast<std::size_t>(npairs), 0);
    m.tb_coup.allocate({npairs, 3, 21}, 0.0);
    for (int i = 1; i <= layers; ++i) {
        const int j = i == 1 ? layers : i - 1;
        const int p = pair_index(std::max(i, j), std::min(i, j));
        at1(m.stars, p) = 1;
        for (int k = 1; k <= 21; ++k)
            m.tb_coup(p, 1, k) = 0.1 * k - 1.0;
    }
    comp_prim_rec_lat(m.lattice, 0);
    return m;
}
