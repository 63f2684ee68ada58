#include "current_block/current.hpp"

#include "common/run_state.hpp"

namespace sq3::current {

int num_current_clusters = 0;
std::vector<current_cluster> current_clusterm;
cell_owner_map current_contact_cells;

void map_current_contacts() {
    current_contact_cells.build(
        current_clusterm, [](const current_cluster& c) -> const std::vector<int>& { return c.grid_pointsv; });
}

void reset() {
    num_current_clusters = 0;
    current_clusterm.clear();
    current_contact_cells.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::current
