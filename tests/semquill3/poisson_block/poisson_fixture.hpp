// Contacts and a small grid set directly in the run-wide modules, for the
// Poisson clusters and the look-ups over them. Material cells are numbered
// along axis 1 fastest; region cluster r holds the cells the test gives it.
#pragma once

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace poisson_test {

namespace g = sq3::gitter;
namespace masks = sq3::module_common_masks;

// A box of cells: nx (and ny, nz) cells along the simulated axes; the
// octants of every node name their cells, clamped at the domain ends.
inline void box(int dim, int nx, int ny = 1, int nz = 1) {
    masks::domain_dimension = dim;
    masks::mask_domain_to_xyz.clear();
    for (int d = 1; d <= dim; ++d)
        masks::mask_domain_to_xyz.push_back(d);
    g::n_1 = nx + 1;
    g::n_2 = dim >= 2 ? ny + 1 : 1;
    g::n_3 = dim == 3 ? nz + 1 : 1;
    g::n_1_matgrid = nx;
    g::n_2_matgrid = dim >= 2 ? ny : 1;
    g::n_3_matgrid = dim == 3 ? nz : 1;
    const int noct = 1 << dim;
    g::adjoining_coordm.allocate({noct, g::n_1, g::n_2, g::n_3}, 0);
    const auto clamp = [](int c, int n) { return std::clamp(c, 1, std::max(n, 1)); };
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                for (int o = 1; o <= noct; ++o) {
                    const int b = o - 1;
                    const int cx = clamp(i - 1 + (b & 1), g::n_1_matgrid);
                    const int cy = clamp(j - 1 + ((b >> 1) & 1), g::n_2_matgrid);
                    const int cz = clamp(k - 1 + ((b >> 2) & 1), g::n_3_matgrid);
                    g::adjoining_coordm(o, i, j, k) =
                        cx + (cy - 1) * g::n_1_matgrid + (cz - 1) * g::n_1_matgrid * g::n_2_matgrid;
                }
}

// Region cluster r (from 1) holds the cells of lists[r - 1].
inline void region_clusters(const std::vector<std::vector<int>>& lists) {
    auto& c = sq3::mod_cluster_grid_points::cluster_grid_points;
    c.clear();
    for (const auto& l : lists)
        c.push_back({l});
}

inline sq3::pois_info contact(const std::string& kind, int region, double value = 0.0,
                              const std::string& control = "voltage") {
    sq3::pois_info r;
    r.region_cluster_number = region;
    r.typeC = kind;
    if (kind == "Dirichlet") r.dirichlet_bc.potential = value;
    if (kind == "Neumann") r.neumann_bc.electric_field = value;
    if (kind == "mixed") r.mixed_bc.potential = value;
    if (kind == "Fermi") r.fermi_bc.applied_voltage = value;
    if (kind == "ohmic") {
        r.ohmic_bc.controlc = control;
        r.ohmic_bc.applied_voltage = value;
    }
    if (kind == "Schottky") {
        r.schottky_bc.controlc = control;
        r.schottky_bc.applied_voltage = value;
    }
    return r;
}

// The contacts of the input, numbered 1, 2, ... in the order given.
inline void contacts(std::vector<sq3::pois_info> records) {
    for (std::size_t k = 0; k < records.size(); ++k)
        records[k].poisson_cluster_number = static_cast<int>(k) + 1;
    sq3::mod_poisson_regions::poisson_regions = std::move(records);
}

class PoissonTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { sq3::run_state::reset_all(); }
    static void reset() {
        sq3::run_state::reset_all();
        sq3::mod_input_scaling::phi0 = 1.0;
        sq3::mod_input_scaling::e0 = 2.0 * 1.602176634e-19;
        sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
        sq3::control_numeric::poissonboundcond_x_c = "neu";
        sq3::control_numeric::poissonboundcond_y_c = "neu";
        sq3::control_numeric::poissonboundcond_z_c = "neu";
    }
};

} // namespace poisson_test
