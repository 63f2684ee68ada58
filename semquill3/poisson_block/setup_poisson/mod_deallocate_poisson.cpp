/*
 * Picks the matrix assembly by domain dimension and takes a Poisson problem apart again. The
 * release goes through the arrays of the shared poisson and poisson_1d state one by one, then, if
 * there are clusters, drops them and the boundary planes of two and three dimensions. It expects a
 * fully built problem, since an array that is not allocated stops the run.
 */
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_setup1d.hpp"
#include "poisson_block/setup_poisson/poisson_setup2d3d.hpp"

#include <string>

namespace sq3::mod_deallocate_poisson {

void poissonmatrix() {
    switch (module_common_masks::domain_dimension) {
    case 1:
        poisson_setup1d::poissonmatrix1d();
        return;
    case 2:
    case 3:
        poisson_setup2d3d::poissonmatrix2d3d();
        return;
    default:
        out::line("Error PoissonMatrix: domain_dimension ill-defined.");
        stop();
    }
}

namespace {

// The check comes before the deallocation, so a second release of the same problem, or one before
// assembly, ends at the first array with its name.
template <class A> void release(A& a, const char* name) {
    if (!a.allocated()) {
        out::line(std::string("Error deallocate_poisson: ") + name + " is not allocated.");
        stop();
    }
    a.deallocate();
}

} // namespace

void deallocate_poisson() {
    namespace p = poisson;
    // The dimension must still be the one the problem was built for, because it decides which
    // arrays are expected: skasigma1d_v in 1D, skasigmam and the face areas otherwise, and the z
    // faces only in 3D.
    const int dim = module_common_masks::domain_dimension;
    release(p::matrixindicesm, "matrixindicesM");
    release(p::matrixwertev, "matrixwerteV");
    release(p::bv, "bV");
    release(p::diagv, "diagV");
    release(p::matrixposv, "matrixposV");
    release(p::rho_singlepointv, "rho_SinglePointV");
    release(p::skarhom, "skarhoM");
    if (dim == 1) {
        release(poisson_1d::skasigma1d_v, "skasigma1D_V");
    } else {
        release(p::skasigmam, "skasigmaM");
        release(p::ska_bnd_xm, "ska_bnd_xM");
        release(p::ska_bnd_ym, "ska_bnd_yM");
        if (dim == 3) release(p::ska_bnd_zm, "ska_bnd_zM");
    }
    p::nummaelemente = 0;
    if (p::poisson_clusterm.empty()) return;
    p::poisson_clusterm.clear();
    p::num_poisson_clusters = 0;
    p::poisson_contact_cells.clear();
    if (dim >= 2) {
        release(p::poissonbnd_xm, "poissonbnd_xM");
        release(p::poissonbnd_ym, "poissonbnd_yM");
        if (dim == 3) release(p::poissonbnd_zm, "poissonbnd_zM");
        release(p::bndval_xm, "bndval_xM");
        release(p::bndval_ym, "bndval_yM");
        if (dim == 3) release(p::bndval_zm, "bndval_zM");
    }
}

} // namespace sq3::mod_deallocate_poisson
