#include "poisson_block/setup_poisson/poisson.hpp"

#include "common/run_state.hpp"

namespace sq3::poisson {

std::vector<poisson_cluster> poisson_clusterm;
int num_poisson_clusters = 0;
cell_owner_map poisson_contact_cells;
array4<int> poissonbnd_xm, poissonbnd_ym, poissonbnd_zm;
array4<double> bndval_xm, bndval_ym, bndval_zm;
std::array<bool, 3> periodiclv{};

void reset() {
    poisson_clusterm.clear();
    num_poisson_clusters = 0;
    poisson_contact_cells.clear();
    for (auto* a : {&poissonbnd_xm, &poissonbnd_ym, &poissonbnd_zm})
        a->deallocate();
    for (auto* a : {&bndval_xm, &bndval_ym, &bndval_zm})
        a->deallocate();
    periodiclv = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::poisson

namespace sq3::poisson_1d {

std::array<int, 2> poissonbnd1dv{};
std::array<double, 2> bndval1dv{};
bool periodic1dl = false;

void reset() {
    poissonbnd1dv = {};
    bndval1dv = {};
    periodic1dl = false;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::poisson_1d
