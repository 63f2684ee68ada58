/*
 * Holds the shared state of the Poisson problem, in one set for the general arrays and one for the
 * 1D ends and sheet weights. The two reset functions return their set to its start values and are
 * handed to run_state during static initialisation.
 */
#include "poisson_block/setup_poisson/poisson.hpp"

#include "common/run_state.hpp"

namespace sq3::poisson {

std::vector<poisson_cluster> poisson_clusterm;
int num_poisson_clusters = 0;
cell_owner_map poisson_contact_cells;
array4<int> poissonbnd_xm, poissonbnd_ym, poissonbnd_zm;
array4<double> bndval_xm, bndval_ym, bndval_zm;
std::array<bool, 3> periodiclv{};
array1<double> diagv;
int nummaelemente = 0;
array2<int> matrixindicesm;
array1<double> matrixwertev;
array1<int> matrixposv;
array1<double> bv;
array1<double> rho_singlepointv;
array2<double> skarhom;
array2<double> skasigmam;
array4<double> ska_bnd_xm, ska_bnd_ym, ska_bnd_zm;

void reset() {
    poisson_clusterm.clear();
    num_poisson_clusters = 0;
    poisson_contact_cells.clear();
    // The loops are split by element type, since the pointers in one braced list must have the
    // same type.
    for (auto* a : {&poissonbnd_xm, &poissonbnd_ym, &poissonbnd_zm})
        a->deallocate();
    for (auto* a : {&bndval_xm, &bndval_ym, &bndval_zm})
        a->deallocate();
    periodiclv = {};
    // scale_poisson and set_dirichlet_poisson take an allocated diagv as the sign that a matrix
    // exists, so it must go together with the matrix.
    diagv.deallocate();
    nummaelemente = 0;
    matrixindicesm.deallocate();
    matrixwertev.deallocate();
    matrixposv.deallocate();
    bv.deallocate();
    rho_singlepointv.deallocate();
    skarhom.deallocate();
    skasigmam.deallocate();
    for (auto* a : {&ska_bnd_xm, &ska_bnd_ym, &ska_bnd_zm})
        a->deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::poisson

namespace sq3::poisson_1d {

std::array<int, 2> poissonbnd1dv{};
std::array<double, 2> bndval1dv{};
bool periodic1dl = false;
array1<double> skasigma1d_v;
std::array<double, 2> bnd_sigma1dv{};

void reset() {
    poissonbnd1dv = {};
    bndval1dv = {};
    periodic1dl = false;
    skasigma1d_v.deallocate();
    bnd_sigma1dv = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::poisson_1d
