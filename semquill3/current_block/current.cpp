/*
 * Holds the current clusters, the cell map built from their grid points and the boundary arrays,
 * and clears them together through the registered reset.
 */
#include "current_block/current.hpp"

#include "common/run_state.hpp"

namespace sq3::current {

int num_current_clusters = 0;
std::vector<current_cluster> current_clusterm;
cell_owner_map current_contact_cells;
std::array<int, 2> currentbnd1dv{};
std::array<double, 2> bndval1dv{};
array4<int> currentbnd_xm, currentbnd_ym, currentbnd_zm;
array4<double> bndval_xm, bndval_ym, bndval_zm;

// Has to run again after current_clusterm changes, since the map is built from the clusters
// present at the time of the call.
void map_current_contacts() {
    current_contact_cells.build(
        current_clusterm, [](const current_cluster& c) -> const std::vector<int>& { return c.grid_pointsv; });
}

void reset() {
    num_current_clusters = 0;
    current_clusterm.clear();
    current_contact_cells.clear();
    currentbnd1dv = {};
    bndval1dv = {};
    // Two loops are needed because the pointers in one list must share a type, and the arrays hold
    // int and double.
    for (auto* a : {&currentbnd_xm, &currentbnd_ym, &currentbnd_zm})
        a->deallocate();
    for (auto* a : {&bndval_xm, &bndval_ym, &bndval_zm})
        a->deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::current
