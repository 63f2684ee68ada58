/*
 * Solves one linear Poisson equation on a three-dimensional grid for a charge density supplied by
 * the caller. The entry point checks its arguments and that no earlier problem is still held in
 * the poisson store, then defines the clusters, has the matrix set up, grounds the boundary nodes,
 * forms the right-hand side and lets the solver write into the caller's potential. These steps
 * communicate through the global store, so their order is fixed: grounding reads the clusters and
 * comes after the matrix.
 */
#include "poisson_block/linear_problem/mod_linear_poisson3d.hpp"

#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <vector>

namespace sq3::mod_linear_poisson3d {

namespace g = gitter;
namespace p = poisson;

namespace {

[[noreturn]] void fail(const char* text) {
    out::line(std::string("Error DFT_linear_poisson3D: ") + text);
    stop();
}

// Grounds every contact node and then every box-face node, each once.
void ground_contacts_and_faces() {
    if (p::num_poisson_clusters == 0) return;
    std::vector<char> marked(static_cast<std::size_t>(g::n_1) * g::n_2 * g::n_3, 0);
    const auto fix = [&](int i, int j, int k) {
        // Flat index with i running fastest: on a 4 x 3 x 2 grid, node (2, 3, 1) gives 1 + 4 * (2
        // + 3 * 0) = 9. Neighbouring cells share corners, so the mark is what stops a second
        // fixing.
        char& m = marked[static_cast<std::size_t>((i - 1) + g::n_1 * ((j - 1) + g::n_2 * (k - 1)))];
        if (m) return;
        m = 1;
        mod_set_dirichlet_poisson::dirichlet(i, j, k, 0.0);
    };
    for (int c = p::num_poisson_clusters; c >= 1; --c)
        for (int cell : p::cluster(c).grid_pointsv) {
            const auto table = structure_functions::convertmaterialgrid_to_physgrid(cell);
            for (int corner = 1; corner <= 8; ++corner) {
                const auto n = structure_functions::get_ijk(cell, corner, table);
                fix(n[0], n[1], n[2]);
            }
        }
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                if (i == 1 || i == g::n_1 || j == 1 || j == g::n_2 || k == 1 || k == g::n_3) fix(i, j, k);
}

} // namespace

void linear_poisson3d(array1<double>& potentialv, const array1<double>& rhov) {
    if (rhov.allocated() && static_cast<int>(rhov.size()) != g::lengvecv) fail("rhoV has wrong size.");
    if (p::diagv.allocated()) fail("Poisson matrix not deallocated (diagV).");
    if (!p::poisson_clusterm.empty()) fail("poisson_clusterM not deallocated.");
    if (!potentialv.allocated()) fail("phiV must be allocated.");
    if (!rhov.allocated()) fail("rhoV must be allocated.");
    // rhoV was compared with lengvecv above, so equality here also ties the potential to the
    // number of unknowns.
    if (potentialv.size() != rhov.size()) fail("phiV has wrong size.");
    mod_define_poisson_clusters::define_poisson_clusters(true);
    mod_deallocate_poisson::poissonmatrix();
    if (!p::diagv.allocated()) {
        out::line("Error set_boundaries_asymptotic: poissonmatrix must be defined.");
        stop();
    }
    ground_contacts_and_faces();
    std::vector<double> b(static_cast<std::size_t>(g::lengvecv), 0.0);
    mod_dft_linear_poisson3d::right_hand_side_poisson("rh", b, rhov.flat());
    mod_dft_linear_poisson3d::solve_assembled_poisson(potentialv.flat(), b);
}

} // namespace sq3::mod_linear_poisson3d
