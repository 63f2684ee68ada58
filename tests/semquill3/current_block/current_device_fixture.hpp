// The small device of the transport tests made ready for the current
// equations: contacts on chosen cells (ohmic, voltage-controlled, in the
// order given), the run-wide fields of the current solver, and the
// intrinsic density of the recombination terms. Cells are 5 nm long.
#pragma once

#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/grid/define_geometry.hpp"

#include "transport_fixture.hpp"

#include <vector>

namespace current_test {

class CurrentDevice : public transport_test::TransportDevice {
  protected:
    // Region cluster c + 1 holds the cells of contact_cells[c]; contact c + 1
    // is an ohmic contact on it with voltages[c] (V).
    void contacts(const std::vector<std::vector<int>>& contact_cells, const std::vector<double>& voltages) {
        auto& lists = sq3::mod_cluster_grid_points::cluster_grid_points;
        lists.clear();
        auto& records = sq3::mod_poisson_regions::poisson_regions;
        records.clear();
        for (std::size_t c = 0; c < contact_cells.size(); ++c) {
            lists.push_back({contact_cells[c]});
            sq3::pois_info r;
            r.poisson_cluster_number = static_cast<int>(c) + 1;
            r.region_cluster_number = static_cast<int>(c) + 1;
            r.typeC = "ohmic";
            r.ohmic_bc.controlc = "voltage";
            r.ohmic_bc.applied_voltage = voltages[c];
            records.push_back(r);
        }
        sq3::mod_input_scaling::phi0 = 1.0;
        sq3::current::num_contacts = static_cast<int>(contact_cells.size());
        sq3::current::current_through_contactsv.allocate({sq3::current::num_contacts, 3}, 0.0);
        sq3::out::capture quiet;
        sq3::current_functions::define_current_clusters();
    }

    // The fields the device set-up makes for the current solver.
    static void current_fields() {
        const int n = sq3::gitter::lengvecv, points = sq3::define_geometry::n_material_points;
        sq3::current::gen_rec_elv.allocate({n}, 0.0);
        sq3::current::gen_rec_hlv.allocate({n}, 0.0);
        sq3::current::generationmaterialgridv.allocate({points}, 0.0);
        sq3::current_1d::current_el1dv.allocate({points}, 0.0);
        sq3::current_1d::current_hl1dv.allocate({points}, 0.0);
        sq3::physical_data::intrinsicdensityv.allocate({n}, 0.0);
        sq3::out::capture quiet;
        sq3::mod_get_intrinsic_dens::getintrinsicdensity();
    }

    // The charge density (C/m^3, magnitude) of a carrier at an address.
    static double density(int adr, const char* carrier) {
        return std::abs(sq3::densities::density(adr, sq3::potentials::phiv(adr), 0.0, carrier, 0, 0,
                                                "BothSpin", "class"));
    }
};

} // namespace current_test
