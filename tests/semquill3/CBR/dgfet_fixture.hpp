// The built-in double-gate device of the self-consistent CBR, set up in
// process: 61 x 191 nodes, the four-lead layout, the material grid and the
// doping, with the physical constants the device reads. Every test runs in a
// fresh working directory, which is also the CBR output directory.
#pragma once

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/device_setup.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

namespace dgfet_test {

namespace ca = sq3::common_arrays;
namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace dc = sq3::device_constants_cbr_example;
namespace sp = sq3::stearing_parameters;

constexpr double h2b2m = 3.80998212; // hbar^2 / 2 m0, eV Angstrom^2

class DgfetDevice : public ::testing::Test {
  protected:
    cbr_test::scratch work;

    // The device with `energies` energy points and `leads` leads (set up
    // only when 2, 3 or 4).
    void build(int energies = 4, int leads = 4) {
        sq3::mod_input_scaling::l0 = 1e-9;
        sq3::derived_constants::h2b2m_evaa2 = h2b2m;
        sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
        sq3::mod_physical_constants::planck_constant = 6.62607015e-34;
        sq3::mod_physical_constants::vacuum_permeability = 8.8541878128e-12;
        sq3::physical_data::temperaturev = 300.0;
        sq3::physical_data::kbt = 0.025851999786435;
        sq3::device_constants::u0x = sq3::device_constants::u0y = h2b2m / 6.25;
        sq3::device_constants::kbt = 0.025;
        sp::bound_state_threshold = 0.1;
        sp::bound_state_offset = 1e-5;
        sq3::mod_physical_constants::bohr_radius = 5.29177210903e-11;
        sq3::mod_physical_constants::hartree_ev = 27.211386245988;
        sq3::device_constants::epsilon_dk = 8.8541878128e-12 / 1.602176634e-19 / 1e10;
        dc::n_x = 61;
        dc::n_y = 191;
        dc::cbr_dgfet_l = true;
        cm::devicegridpoints = 61 * 191;
        cc::num_leads = leads;
        cc::num_energy_gridpoints = energies;
        cc::cbr_directoryc = "";
        cm::cbr_leadv.assign(static_cast<std::size_t>(leads), cm::cbr_lead{});
        auto run = [&](auto f) {
            const auto r = test_support::run_captured(f);
            EXPECT_FALSE(r.stopped()) << r.out << r.message;
            return r.out;
        };
        run(ca::allocatecommonarrays);
        run(sq3::leads::allocateleads);
        if (leads >= 2 && leads <= 4) setup_out = run(sq3::device_setup_routines::setup_leads);
        run(sq3::device_setup_routines::setup_material_grid);
        run(sq3::device_setup_routines::setup_doping);
        for (int l = 1; l <= leads && leads <= 4; ++l) {
            auto& lead = cm::lead(l);
            lead.grid_spacing() = 2.5e-10;
            const int n = lead.num_contact_points;
            lead.lead_potentialm.allocate({n, 3}, 0.0);
            lead.mode_energym().allocate({n, 3}, 0.0);
            lead.mode_vectorm().allocate({n, n}, 0.0);
        }
    }
    // Every cell semiconductor with the inverse mass g in all directions,
    // band edge 0 and permittivity e.
    static void uniform(double g, double e = 11.7) {
        for (int x = 0; x <= dc::n_x; ++x)
            for (int y = 0; y <= dc::n_y; ++y) {
                ca::cb_grid_xy(x, y) = 0.0;
                ca::eps_grid_xy(x, y) = e;
                for (int c = 1; c <= 3; ++c)
                    ca::inv_meff_grid_xy(c, x, y) = g;
            }
    }
    static int node(int i, int j) { return i + dc::n_x * (j - 1); }

    std::string setup_out;
};

} // namespace dgfet_test
