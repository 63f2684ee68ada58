#include "poisson_block/linear_problem/mod_linear_poisson3d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "numerical_library/templates/cg_templates.hpp"
#include "poisson_block/linear_problem/mod_dft_linear_poisson3d.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <cmath>
#include <vector>

namespace sq3::mod_linear_poisson3d {

namespace g = gitter;
namespace p = poisson;
namespace rpc = routines_poisson_class;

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
    if (potentialv.size() != rhov.size()) fail("phiV has wrong size.");
    mod_define_poisson_clusters::define_poisson_clusters(true);
    mod_deallocate_poisson::poissonmatrix();
    if (!p::diagv.allocated()) {
        out::line("Error set_boundaries_asymptotic: poissonmatrix must be defined.");
        stop();
    }
    ground_contacts_and_faces();
    const int n = g::lengvecv;
    pass_over_mod::jacv.allocate({n}, 0.0);
    std::vector<double> b(static_cast<std::size_t>(n), 0.0);
    mod_dft_linear_poisson3d::right_hand_side_poisson("rh", b, rhov.flat());
    rpc::vorwaertssub_pois3d();
    // The solver's tolerance is on the absolute residual, and b is of the
    // order of charge times volume (1e-22 As in SI units): the system is
    // solved for b / |b| so that the tolerance is relative, then scaled back.
    double norm = 0.0;
    for (double v : b)
        norm += v * v;
    norm = std::sqrt(norm);
    const double unit = norm > 0.0 ? norm : 1.0;
    for (double& v : b)
        v /= unit;
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    int iterations = 1000, info = 0;
    double resid = 1.0e-15;
    cg_templates::cg(n, x, iterations, resid, info, b, rpc::newt_corr_matvec,
                     cg_templates::psolve_procedure(rpc::psolvemiccg_pois3d));
    for (std::size_t u = 0; u < x.size(); ++u)
        potentialv(static_cast<int>(u) + 1) = x[u] * unit;
    out::print({"cg info:", iterations, resid, info});
    if (info != 0) {
        out::line("Warning DFT_linear_poisson3D (conjugate gradient):");
        out::print({"info,resid = ", info, resid});
    }
    mod_deallocate_poisson::deallocate_poisson();
    pass_over_mod::jacv.deallocate();
    miccg3ddv::vorsubwerte3d_m.deallocate();
    miccg3ddv::vorsubindices3d_m.deallocate();
    miccg3ddv::dv.deallocate();
}

} // namespace sq3::mod_linear_poisson3d
