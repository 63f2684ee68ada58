// A small device for the mobility services and the mobility output: cells
// of 5 nm along each simulated axis, GaAs-like classical bands on every
// unknown, every cell in current cluster 1 of one simple-drift model with
// no minimum density, and a stand-in mobility model:
// 8000 (el) or 400 (hl) cm^2/Vs plus 1e-3 cm/V times the field, which
// remembers the inputs of its last call.
#pragma once

#include "current_block/get_mobility_tensor.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "poisson_block/poisson_control.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../densities/density_fixture.hpp"
#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

#include <array>
#include <span>
#include <vector>

namespace mobility_test {

namespace gm = sq3::get_mobility;

class MobilityDevice : public FieldFilesTest {
  protected:
    struct row_installer : density_test::ClassicalRow {
        using ClassicalRow::install;
        void TestBody() override {}
    } row;
    gm::mobility_inputs last;
    double last_field = 0, last_doping = 0;
    int last_cell = 0;

    void device(const std::vector<int>& cells) {
        int nodes = 1, points = 1;
        std::vector<std::vector<double>> planes;
        for (int c : cells) {
            planes.push_back(grid_test::even_planes(c, 5.0));
            nodes *= c + 1;
            points *= c;
        }
        row.install(nodes, 1.4225, 0.0, 1.3225); // starts from a fresh run state
        grid_test::mesh({planes});
        ASSERT_EQ(sq3::gitter::lengvecv, nodes);
        sq3::mod_input_scaling::n3d0 = 1e24;
        sq3::poisson_control::classl = true;
        sq3::potentials::phiv = sq3::array1<double>({nodes}, 0.0);
        sq3::gitter::poissonclusterpointsv = sq3::array1<int>({nodes}, 0);
        sq3::doping::dopingv.allocate({nodes});
        sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.assign(
            static_cast<std::size_t>(points), 1);
        gm::model_stand_in m;
        m.mobility = [this](int cell, std::string_view carrier, double field, double doping,
                            const gm::mobility_inputs& in) {
            last_cell = cell;
            last_field = field;
            last_doping = doping;
            last = in;
            return (carrier == "el" ? 8000.0 : 400.0) + 1e-3 * field;
        };
        gm::set_model_stand_in(m);
        // One simple-drift model without a density floor.
        sq3::mod_transport_models::simple_drift.assign(1, sq3::simple_drift_type{});
        sq3::mod_transport_models::simple_drift[0].minimum_densityv = {0.0, 0.0};
    }
    // Donors of the given concentration (m^-3) at unknown adr (up to 64).
    std::array<double, 64> concentrations{};
    void donors(int adr, double n) {
        auto& d = sq3::doping::dopingv(adr);
        concentrations.at(static_cast<std::size_t>(adr - 1)) = n;
        d.num_donors = 1;
        d.donor_concv = std::span<double>(&concentrations[static_cast<std::size_t>(adr - 1)], 1);
    }
};

} // namespace mobility_test
