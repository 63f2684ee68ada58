// Runs the built program in the NEGF mode (flow-scheme 41) on n-GaAs
// devices: the NEGF input is read, its directories made, the profiles taken
// from the main simulation and written, the state allocated and the
// contacts' chemical potentials set; the voltage loop then runs its set-up
// passes, the Green's functions, the density, the Poisson steps and the
// direct contacts. The shipped example iterates to convergence.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string example() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_gaas_1d.in");
}

// The lines of `text` from the first one equal to `first`, at most `n`.
std::vector<std::string> block_from(const std::string& text, const std::string& first, std::size_t n) {
    std::vector<std::string> out;
    for (const auto& l : lines_of(text)) {
        if (out.empty() && l != first) continue;
        out.push_back(l);
        if (out.size() == n) break;
    }
    return out;
}

// The first number on the line that starts with `label`.
double number_after(const std::string& text, const std::string& label) {
    for (const auto& l : lines_of(text))
        if (l.rfind(label, 0) == 0) return std::stod(l.substr(label.size()));
    ADD_FAILURE() << "no line " << label;
    return 0.0;
}

// The number right after `label` on every line that starts with it, in
// order; lines where no number follows the label are left out.
std::vector<double> numbers_after(const std::string& text, const std::string& label) {
    std::vector<double> out;
    for (const auto& l : lines_of(text)) {
        if (l.rfind(label, 0) != 0) continue;
        const std::string rest = l.substr(label.size());
        const std::size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos || rest.find_first_of("+-.0123456789", first) != first) continue;
        out.push_back(std::stod(rest));
    }
    return out;
}

// 10 nm of GaAs in 40 cells (41 nodes) with 1e18 cm^-3 donors, no contacts,
// and the NEGF grid `nz`; the mass is the NEGF input's (no quantum region).
std::string short_device(int nz) {
    return "$simulation-dimension\n dimension = 1\n orientation = 1 0 0\n$end_simulation-dimension\n"
           "$domain-coordinates\n x-coordinates = 0d0 10d0\n pseudomorphic-on = "
           "GaAs\n$end_domain-coordinates\n"
           "$regions\n region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 "
           "10d0\n"
           "$end_regions\n"
           "$grid-specification\n x-grid-lines = 0d0 10d0\n x-nodes = 39\n x-grid-factors = 1d0\n"
           "$end_grid-specification\n"
           "$region-cluster\n cluster-number = 1  region-numbers = 1 2\n$end_region-cluster\n"
           "$material\n material-number = 1  material-name = GaAs  cluster-numbers = 1\n$end_material\n"
           "$doping-function\n doping-function-number = 1  impurity-number = 1  doping-concentration = 1d0"
           "  only-region = 0d0 10d0\n$end_doping-function\n"
           "$impurity-parameters\n impurity-number = 1  impurity-name = Si-donor  impurity-type = n-type\n"
           " number-of-energy-levels = 1  energy-levels-relative = 0.005d0  degeneracy-of-energy-levels = 2\n"
           "$end_impurity-parameters\n"
           "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
           "$simulation-flow-control\n flow-scheme = 41\n strain-calculation = zero-strain-amorphous\n"
           "$end_simulation-flow-control\n"
           "$global-parameters-NEGF\n grid_points_in_z = " +
           std::to_string(nz) +
           "\n grid_points_in_Ez = 4\n grid_points_in_E = 4\n$end_global-parameters-NEGF\n"
           "$mass-profile\n effective_mass = 0.067d0\n$end_mass-profile\n"
           // Without optical phonons the set-up pass needs no pair table.
           "$scattering-mechanisms\n acoustic-phonon-scattering = elastic\n optical-phonon-scattering = no\n"
           "$end_scattering-mechanisms\n";
}

class NegfRun : public sq3_run_fixture {
  protected:
    NegfRun() : sq3_run_fixture("e2e_negf_") {}
};

} // namespace

TEST_F(NegfRun, WithoutNegfSectionsTheDefaultGridMissesTheDevice) {
    std::string input = example();
    for (const char* k :
         {"$global-parameters-NEGF", "$scattering-mechanisms", "$contact-type", "$mass-profile"})
        input = test_support::without_block(input, k);
    const auto r = run(input);
    EXPECT_EQ(r.status, 1);
    const auto hint = block_from(r.out, " Input for this flag should be an integer value.", 5);
    ASSERT_EQ(hint.size(), 5u) << r.out;
    EXPECT_EQ(hint[1], " Line:          -1");
    EXPECT_EQ(hint[4], " setting grid_points_in_z to the default          39");
    EXPECT_TRUE(has_line(r.out, " no damping in the poisson equation...")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " using the default Pauli value =     0.500000 (The correct value is 0.5d0.)"))
        << r.out;
    EXPECT_EQ(block_from(r.out, " *********************ERROR***********************", 3).back(),
              " Setting the contact to default type: direct");
    EXPECT_TRUE(has_line(r.out, " ==> 'get-cb-from-semquill = yes'")) << r.out;
    // 39 NEGF points against the 21 nodes of 20 cells.
    EXPECT_EQ(
        test_support::log_tail(r.out, 6),
        (std::vector<std::string>{
            " Error GetCBProfile: The number of the grid points of the Green's function code",
            " cannot be larger than the number of the semquill grid points - 1,",
            " semquill grid:           21", " NEGF grid:               39",
            " Please adjust your grids so that it holds:", " semquill_grid_points - 1 = green_grid_points"}));
    for (const char* d : {"NEGF_data/contact", "NEGF_data/sc_rates", "NEGF_data/stop", "NEGF_data/structure",
                          "NEGF_data/convergence", "test_debug"})
        EXPECT_TRUE(fs::is_directory(dir / "output" / d)) << d;
}

// F_1(eta) = integral over x >= 0 of ln(1 + exp(eta - x)), by the
// trapezoid rule on steps of 1e-4 to eta + 40.
double fermi_dirac_first(double eta) {
    const double h = 1e-4;
    double sum = 0.5 * std::log1p(std::exp(eta));
    for (double x = h; x < eta + 40.0; x += h)
        sum += std::log1p(std::exp(eta - x));
    return sum * h;
}

// The example runs to convergence. Every NEGF point lies in the
// semiconductor, so the potential handed over is the main simulation's
// solution there: the built-in 0.620191 V plus the 0.2 V of the left
// contact at point 1, the built-in at point 20; with the GaAs band edge of
// 0.622482 eV both leads start neutral at their Fermi levels (-0.2 eV and
// 0 eV). The converged potential drops by the bias across the device, and
// the current density is the ballistic flux of the right lead's electrons
// over the band that falls to the left, J = e m kT^2 / (2 pi^2 hbar^3)
// F_1((mu_R - E_c,R) / kT) with m = 0.067 m0: the energy grids of the
// example resolve it to about 20 %.
TEST_F(NegfRun, TheExampleConvergesWithTheBallisticCurrent) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(number_after(r.out, " grid spacing: delta = "), 1.0, 1e-12);
    EXPECT_NEAR(number_after(r.out, " LO phonon energy = "), 0.03536, 1e-12); // GaAs
    EXPECT_TRUE(has_line(r.out, " Assuming zincblende crystal type in NEGF algorithm.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Allocation of arrays finished.")) << r.out;
    // Contacts at 0.2 V and 0 V: muV = (-0.2, 0) eV.
    EXPECT_NEAR(number_after(r.out, " voltage difference between left and right contact = "), 0.2, 1e-7);
    for (const auto& l : lines_of(r.out)) {
        const std::size_t first = l.find_first_not_of(' ');
        EXPECT_FALSE(first != std::string::npos && l.compare(first, 5, "Error") == 0) << l;
    }

    const fs::path negf = dir / "output" / "NEGF_data";
    const auto column = [](const fs::path& file) {
        std::vector<double> v;
        for (const auto& l : lines_of(read_file(file))) {
            const auto n = test_support::numbers_of(l);
            if (n.size() == 2) v.push_back(n[1]);
        }
        return v;
    };
    const auto band = column(negf / "structure" / "conduction_band_edge_input.dat");
    const auto phi = column(negf / "structure" / "potential_electrostatic_semquill3.dat");
    ASSERT_EQ(band.size(), 20u);
    ASSERT_EQ(phi.size(), 20u);
    for (std::size_t i = 0; i < phi.size(); ++i) {
        EXPECT_NEAR(band[i], 0.622482, 1e-6) << i;
        EXPECT_GT(phi[i], 0.6) << i; // none of the contacts' own 0.2 V and 0 V
    }
    EXPECT_NEAR(phi.front(), 0.820191, 2e-6);
    EXPECT_NEAR(phi.back(), 0.620191, 2e-6);

    const auto convergence = numbers_after(r.out, " density_convergence = ");
    ASSERT_FALSE(convergence.empty());
    EXPECT_LT(convergence.back(), 1e-3);
    const auto iv = lines_of(read_file(negf / "IV_characteristics1D_NEGF.dat"));
    ASSERT_EQ(iv.size(), 1u);
    const auto bias_current_drop = test_support::numbers_of(iv[0]);
    ASSERT_EQ(bias_current_drop.size(), 3u);
    EXPECT_NEAR(bias_current_drop[0], 0.2, 1e-6);
    EXPECT_NEAR(bias_current_drop[2], 0.2, 1e-3);

    const auto edge = column(negf / "conduction_band_edge_ind000.dat");
    ASSERT_EQ(edge.size(), 20u);
    const double q = 1.602176634e-19, hbar = 1.054571817e-34, m = 0.067 * 9.1093837015e-31;
    const double kT = 1.380649e-23 * 300.0; // J
    const double eta = (0.0 - edge.back()) * q / kT;
    EXPECT_GT(eta, 1.0); // degenerate
    const double flux = q * m * kT * kT / (2.0 * std::numbers::pi * std::numbers::pi * std::pow(hbar, 3)) *
                        fermi_dirac_first(eta);
    EXPECT_NEAR(std::abs(bias_current_drop[1]) / (flux * 1e-4), 1.0, 0.35); // A/cm^2
    EXPECT_FALSE(fs::exists(negf / "diag_poisson.dat"));

    // A third contact: the NEGF device has two.
    const auto three = run(test_support::replaced(
        example(), "$end_poisson-boundary-conditions",
        " poisson-cluster-number = 3  region-cluster-number = 2  boundary-condition-type = ohmic\n"
        "   contact-control = voltage  applied-voltage = 0.1d0\n$end_poisson-boundary-conditions"));
    EXPECT_EQ(three.status, 1);
    EXPECT_EQ(test_support::log_tail(three.out, 3),
              (std::vector<std::string>{" Error DetermineChemPots_and_bias: For a 1D NEGF simulation,",
                                        " exactly two contacts have to be present.",
                                        " SIZE(poisson_regions) =            3  (should be equal to '2')"}));
}

TEST_F(NegfRun, ProfilesOfTheMainSimulationOnAMatchingGrid) {
    const auto r = run(short_device(40));
    EXPECT_EQ(r.status, 1);
    const auto notes =
        block_from(r.out, " Note GetDopingProfile: If semquill3's doping profile is used for NEGF", 3);
    ASSERT_EQ(notes.size(), 3u) << r.out;
    // The self-energies of the default mechanisms and the scattering rates are built.
    EXPECT_TRUE(test_support::contains(r.out, "Call scattering rate...")) << r.out;
    EXPECT_FALSE(test_support::contains(r.out, "not available in this build.")) << r.out;
    // 1e18 cm^-3 = 1e-6 per cubic Angstrom, written in 1e18 cm^-3.
    const auto doping = lines_of(read_file(dir / "output/NEGF_data/structure/doping_concentration.dat"));
    ASSERT_EQ(doping.size(), 41u);
    EXPECT_EQ(doping[0], "position[nm]   n_type_doping[1e18/cm3]");
    for (std::size_t i = 1; i < doping.size(); ++i)
        EXPECT_EQ(doping[i].substr(13), " 0.100000E+01") << doping[i];

    // One point more than the inner nodes.
    const auto more = run(short_device(41));
    EXPECT_EQ(more.status, 1);
    EXPECT_TRUE(has_line(more.out, " cannot be larger than the number of the semquill grid points - 1,"))
        << more.out;
}

TEST_F(NegfRun, AlloyProfileOfTheMainSimulation) {
    const auto r = run(test_support::replaced(short_device(40), " grid_points_in_E = 4\n",
                                              " grid_points_in_E = 4\n get-alloy-from-semquill = yes\n"));
    EXPECT_EQ(r.status, 1);
    // The self-energies of the default mechanisms and the scattering rates are built.
    EXPECT_TRUE(test_support::contains(r.out, "Call scattering rate...")) << r.out;
    EXPECT_FALSE(test_support::contains(r.out, "not available in this build.")) << r.out;
}

// With every profile given by the NEGF input no main profile is asked, so
// the NEGF grid need not match the device.
TEST_F(NegfRun, ProfilesOfTheNegfInputOnTheirOwnGrid) {
    std::string input = example();
    input = test_support::replaced(input, " grid_points_in_z              = 20\n",
                                   " grid_points_in_z              = 39\n");
    // Coarse energy grids and no Poisson step: the profiles and one
    // iteration with the direct contacts are all this test reads.
    input = test_support::replaced(
        input, " grid_points_in_Ez             = 40\n grid_points_in_E              = 100\n",
        " grid_points_in_Ez             = 8\n grid_points_in_E              = 8\n"
        " solve-Poisson-equation        = no\n");
    input = test_support::replaced(input, " get-potential-from-semquill   = yes\n", "");
    input = test_support::replaced(input, " contact_scat               = 0\n", "");
    input +=
        "$doping-function-NEGF\n"
        " doping_density = 1d-6  start_point = 1  end_point = 10\n"
        " doping_density = 2d-6  start_point = 5  end_point = 20\n"
        "$end_doping-function-NEGF\n"
        "$potential-profile\n potential_height = 0d0\n$end_potential-profile\n"
        "$nonparabolicity-profile\n nonparabolicity = 0d0\n$end_nonparabolicity-profile\n"
        "$dielectric-profile\n dielectric_const = 12.9d0  dielectric_inf = 10.89d0\n$end_dielectric-profile\n"
        "$roughness-profile\n roughness_width = 0.3d0  start_point = 3  end_point = "
        "7\n$end_roughness-profile\n";
    const auto r = run(input);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " direct contacts!")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Setting the correlation_length to the default value:     8.000000 [nm]"))
        << r.out;
    const fs::path structure = dir / "output/NEGF_data/structure";
    const auto doping = lines_of(read_file(structure / "doping_concentration.dat"));
    ASSERT_EQ(doping.size(), 40u);
    EXPECT_EQ(doping[0], "position[nm]   n_type_doping[1e18/cm3]");
    const auto roughness = lines_of(read_file(structure / "interface_roughness_width.dat"));
    ASSERT_EQ(roughness.size(), 40u);
    for (int i = 1; i <= 39; ++i) {
        const std::string d = i <= 4 ? " 0.100000E+01" : (i <= 20 ? " 0.200000E+01" : " 0.000000E+00");
        EXPECT_EQ(doping[static_cast<std::size_t>(i)].substr(13), d) << i;
        const std::string w = i >= 3 && i <= 7 ? " 0.300000E+00" : " 0.600000E+00";
        EXPECT_EQ(roughness[static_cast<std::size_t>(i)].substr(13), w) << i;
    }
}

// A point that no mass entry covers keeps the driver's start value of the
// mass, so the leads keep a finite hopping energy and the run goes on.
TEST_F(NegfRun, MassThatNoEntryCoversKeepsTheStartValue) {
    const auto r =
        run(test_support::replaced(short_device(40), " effective_mass = 0.067d0\n",
                                   " effective_mass = 0.067d0  start_point = 1  end_point = 20\n"));
    // The self-energies of the default mechanisms and the scattering rates are built.
    EXPECT_TRUE(test_support::contains(r.out, "Call scattering rate...")) << r.out;
    EXPECT_FALSE(test_support::contains(r.out, "not available in this build.")) << r.out;
    const auto mass = lines_of(read_file(dir / "output/NEGF_data/structure/effective_mass.dat"));
    ASSERT_EQ(mass.size(), 41u);
    for (std::size_t i = 1; i < mass.size(); ++i)
        EXPECT_EQ(mass[i].substr(13), " 0.670000E-01") << i;
}
