/*
 * Writes the computed superlattice energies as AVS fields over the grid of K vectors, one for each
 * eigenvalue and degeneracy index of an equation. The entry point checks that such a grid applies,
 * then visits every quantum cluster once for electrons and once for holes. For each equation the
 * helper fetches the K axes, spreads the stored eigenvalues over the grid through an index map and
 * passes the result to the writer. It reads the solutions without changing them, so they must be
 * in place before the call.
 */
#include "profiles/superlattice_dispersion.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

// Casts one-based counts for sizes and comparisons; a negative argument would wrap to a huge size.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The fields of every equation of one cluster and carrier.
void cluster_carrier(int iqc, int c, int first, int last, std::string_view directory,
                     std::optional<int> index) {
    namespace zp = zero_padded_integer;
    const auto& solved = at1(quantum_solutions::sgchargev, c).qcv;
    const auto& models = quantum_models::def_quantum_modelsm;
    // Leaves before any one-based access when this carrier has no solutions or the cluster lies
    // beyond either list.
    if (solved.empty() || u(iqc) > solved.size() || u(iqc) > models.size()) return;
    // The carrier number counts from 1 but this subscript from 0: electrons (1) use entry 0, holes
    // (2) entry 1.
    const auto& eqs = at1(models, iqc).sg_chargeV[u(c - 1)];
    const std::string dim(grid_sources::dimensionc());
    const std::string carrier = c == 1 ? "el" : "hl";
    const std::string which = std::string(fortran_text::trim(control_numeric::superlatticewhichpointsc));
    const auto& states = at1(solved, iqc).sgv;
    // Stops at the smaller of the equation count and the number of stored states, so a partly
    // filled solution is not read past its end.
    for (int l = 1; l <= eqs.num_sg && u(l) <= states.size(); ++l) {
        const quantum_solutions::sg_solution& st = at1(states, l);
        if (!st.k_sl_iM.allocated() || !st.eigenvaluesv.allocated()) continue; // no K grid was computed
        const int nx = st.num_K_x, ny = st.num_K_y, nz = st.num_K_z;
        std::vector<double> x(u(nx)), y(u(ny)), z(u(nz), 0.0);
        k_parallel_points::get_k_sl_points("sg", iqc, nx, "x", which, x);
        k_parallel_points::get_k_sl_points("sg", iqc, ny, "y", which, y);
        k_parallel_points::get_k_sl_points("sg", iqc, nz, "z", which, z);
        // The field file has a third axis only beside a second: a cluster
        // whose K grid has one point along y and more along z (periodic
        // along z, or along x and z) has its z axis written as the plot's
        // second axis, as a cluster periodic along y alone has its y axis.
        const bool z_second = ny == 1 && nz > 1;
        const std::vector<double> unit{0.0};
        const std::vector<double>& second = z_second ? z : y;
        const std::vector<double>& third = z_second ? unit : z;
        // nx = 5, ny = 1, nz = 7 gives a 5 x 7 x 1 field, while ny = 4 keeps the axes as they are,
        // 5 x 4 x 7. The extents must agree with the axes passed as second and third.
        array3<double> dispersion({nx, z_second ? nz : ny, z_second ? 1 : nz}, 0.0);
        // Caps the request at the eigenvalues computed; when first lies above that, no file is
        // written.
        const int top = std::min(last, st.num_ev);
        for (int d = 1; d <= at1(eqs.sg, l).num_deg; ++d)
            for (int n = first; n <= top; ++n) {
                const std::string name = "SL_disp" + dim + carrier +
                                         (index ? "_ind" + zp::int_to_char999(*index) : std::string()) +
                                         "_qc" + zp::int_to_char999(iqc) + "_sg" + zp::int_to_char999(l) +
                                         "_deg" + zp::int_to_char999(d) + "_ev" + zp::int_to_char999(n) +
                                         "_" + dim + "plot";
                for (int k = 1; k <= nz; ++k)
                    for (int j = 1; j <= ny; ++j)
                        for (int i = 1; i <= nx; ++i) {
                            // The map gives the number of the K vector at a grid position, with -1
                            // where there is none; that must be tested before it is used as an
                            // index.
                            const int m = st.k_sl_iM(i, j, k);
                            // With z as second axis, j stays 1 and k takes its place, so no two
                            // positions share an entry.
                            dispersion(i, z_second ? k : j, z_second ? 1 : k) =
                                m == -1 ? 0.0 : st.eigenvaluesv(n, d, m);
                        }
                out_avs::writematrixavs_r(x, second, third, dispersion, "SL_dispersion" + dim, name,
                                          directory);
            }
    }
}

} // namespace

void superlattice_dispersion(std::string_view directory, int cb_min, int cb_max, int vb_min, int vb_max,
                             std::optional<int> index) {
    // The first test that holds ends the call without output; the option is compared after
    // trimming, so padding blanks do not matter.
    if (gitter::num_qr_regions < 1 || grid_sources::dim() == 1 || !superlattice::superlatticel() ||
        fortran_text::trim(control_numeric::superlatticeoptionc) != "whole")
        return;
    for (int iqc = 1; iqc <= gitter::num_qr_regions; ++iqc) {
        cluster_carrier(iqc, 1, cb_min, cb_max, directory, index);
        cluster_carrier(iqc, 2, vb_min, vb_max, directory, index);
    }
}

} // namespace sq3::out_routines
