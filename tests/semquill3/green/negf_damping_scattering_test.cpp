// "$damping-parameters" and "$scattering-mechanisms" in the settings read,
// and the damping re-read of a running NEGF iteration, which takes the
// edited input file from disk.
#include "negf_input_fixture.hpp"

using namespace negf_test;

namespace {

std::string damping(const std::string& body) {
    return block("$damping-parameters", body);
}
std::string scattering(const std::string& body) {
    return block("$scattering-mechanisms", body);
}

} // namespace

// A triple is given whole or not at all. (A block begins with
// "Poisson-damping-1", its first key.)
TEST_F(NegfInput, DampingTriples) {
    const std::string poisson =
        " Poisson-damping-1 = 0.3d0\n Poisson-damping-2 = 0.2d0\n Poisson-damping-3 = 0.1d0\n";
    // A value of 1 freezes the quantity: a warning, and the run goes on.
    std::string out = settings(damping(poisson + " scattering-self-energies-damping-1 = 0.5d0\n"
                                                 " scattering-self-energies-damping-2 = 0.5d0\n"
                                                 " scattering-self-energies-damping-3 = 1d0\n"
                                                 " Poisson-slope-damping-2 = 0.5d0\n"));
    EXPECT_EQ(nc::poisson_dampingv, (std::array<double, 3>{0.3, 0.2, 0.1}));
    EXPECT_EQ(nc::self_dampingv, (std::array<double, 3>{0.5, 0.5, 1.0}));
    // The second value alone is ignored.
    EXPECT_EQ(nc::poissonslope_dampingv, (std::array<double, 3>{}));
    EXPECT_TRUE(has_words(out, "got the self_damping as: 0.500000000 0.500000000 1.00000000")) << out;
    EXPECT_TRUE(has_line(
        out, " scattering-self-energies = 1d0 does not make sense in a self-consistent calculation."))
        << out;
    EXPECT_FALSE(contains(out, "Poisson-damping = 1d0")) << out;
    EXPECT_FALSE(contains(out, "slope_damping")) << out;

    // A gap in a triple stops the run.
    reset_state();
    out = settings_stop(damping(" Poisson-damping-1 = 0.3d0\n drift-vector-damping-1 = 0.1d0\n"
                                " drift-vector-damping-2 = 0.1d0\n drift-vector-damping-3 = 0.1d0\n"));
    EXPECT_EQ(tail(out, 2), (std::vector<std::string>{" missing damping information - Poisson-damping-2",
                                                      " either set all 3 damping parameters or none"}));
    reset_state();
    out = settings_stop(
        damping(poisson + " drift-vector-damping-1 = 0.1d0\n drift-vector-damping-3 = 0.1d0\n"));
    EXPECT_EQ(tail(out, 2), (std::vector<std::string>{" missing damping information - drift-vector-damping-2",
                                                      " either set all 3 damping parameters or none"}));
}

// The damping re-read takes the file as it is now, prints nothing for a
// complete damping section and applies its own defaults.
TEST_F(NegfInput, DampingRereadTakesTheEditedFile) {
    const std::string triple =
        " Poisson-damping-1 = 0.3d0\n Poisson-damping-2 = 0.2d0\n Poisson-damping-3 = 0.1d0\n";
    settings(damping(triple) + scattering(" acoustic-phonon-scattering = no\n contact_sc_pot = 2d0\n"));
    EXPECT_EQ(gv::contact_sc_pot, 2.0);
    write("test.in",
          damping(" Poisson-damping-1 = 0.7d0\n Poisson-damping-2 = 0.6d0\n Poisson-damping-3 = 0.5d0\n") +
              "$other\n x = 1\n$end_other\n");
    const auto r = test_support::run_captured(damping_reread);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(nc::poisson_dampingv, (std::array<double, 3>{0.7, 0.6, 0.5}));
    EXPECT_TRUE(has_line(r.out, " Read in again input file (only damping parameters).")) << r.out;
    EXPECT_FALSE(contains(r.out, "poisson_damping")) << r.out;
    EXPECT_FALSE(contains(r.out, "no damping in the self-energies")) << r.out;
    // Without the key the contacts scatter at 0.001 eV (1 eV at the start).
    EXPECT_EQ(gv::contact_sc_pot, 0.001);
    EXPECT_TRUE(
        has_words(r.out, "setting the scattering potential height in the contacts to 1.00000005E-03 [eV]"))
        << r.out;

    // A gap in the triple stops the run in the middle of the iteration.
    write("test.in", damping(" Poisson-damping-1 = 0.7d0\n"));
    const auto stopped = test_support::run_captured(damping_reread);
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(has_line(stopped.out, " missing damping information - Poisson-damping-2")) << stopped.out;
}

TEST_F(NegfInput, AcousticConstantsInTheUnitsOfTheInput) {
    const std::string out =
        settings(scattering(" acoustic-phonon-scattering = elastic\n lattice-constants = 0.6d0\n"
                            " mass-density = 5320d0\n sound-velocity = 5000d0\n"));
    EXPECT_TRUE(has_line(out, " using     0.600000    0.600000    0.600000 [nm] for the lattice constants"))
        << out;
    EXPECT_EQ(pc::lattice_constv, (std::array<double, 3>{6.0, 6.0, 6.0}));
    EXPECT_DOUBLE_EQ(pc::mass_density, 5.32e-27);
    EXPECT_DOUBLE_EQ(pc::sound_velocity, 5e13);
    // Reported in kg/m^3 and m/s again.
    const auto density = lines_from(out, "[kg/m^3] for the mass density", 1);
    ASSERT_EQ(density.size(), 1u) << out;
    EXPECT_NEAR(after(density[0], "using").at(0), 5320.0, 1e-9);
    const auto velocity = lines_from(out, "[m/s] for the sound velocity", 1);
    ASSERT_EQ(velocity.size(), 1u) << out;
    EXPECT_NEAR(after(velocity[0], "using").at(0), 5000.0, 1e-9);
    EXPECT_TRUE(gv::elastic_acoustic_phonon_scatteringl);
    EXPECT_FALSE(gv::inelastic_acoustic_phonon_scatteringl);
    EXPECT_FALSE(contains(out, "Pauli value")) << out; // read only with inelastic scattering

    // Three values set a, b and c; two stop the run.
    reset_state();
    settings(scattering(" acoustic-phonon-scattering = no\n lattice-constants = 0.5d0 0.5d0 0.52d0\n"));
    EXPECT_EQ(pc::lattice_constv, (std::array<double, 3>{5.0, 5.0, 5.2}));
    reset_state();
    const std::string two = settings_stop(scattering(" acoustic-phonon-scattering = no\n"
                                                     " lattice-constants = 0.5d0 0.5d0\n"));
    EXPECT_TRUE(has_words(two, "Size of array that was read in = 2")) << two;
    EXPECT_TRUE(has_line(two, " However, expected size is '3'. Please adjust your values.")) << two;
}

TEST_F(NegfInput, ScatteringSwitches) {
    // A misspelt yes of a switch that only no turns off still switches it
    // on; a ballistic run clears the mechanisms but the alloy switch.
    settings(
        scattering(" acoustic-phonon-scattering = both\n optical-phonon-scattering = yse\n"
                   " charged-impurity-scattering = yes\n alloy-scattering = yes\n"
                   " ballistic-calculation = Yes\n scattering_boost = yes\n scattering_boost_factor = 1\n"));
    EXPECT_TRUE(gv::ballisticl);
    EXPECT_TRUE(gv::alloy_scatteringl);
    EXPECT_FALSE(gv::pop_phononl || gv::charged_impl || gv::elastic_acoustic_phonon_scatteringl ||
                 gv::inelastic_acoustic_phonon_scatteringl || gv::inter_facel);
    EXPECT_TRUE(gv::boostl);
    EXPECT_EQ(gv::sc_boost_factor, 3);

    reset_state();
    const std::string out =
        settings(scattering(" acoustic-phonon-scattering = inelastic\n pauli_principle = 0.25d0\n"
                            " interface-roughness-scattering = on\n gaussian_correlationL = no\n"
                            " max_cycle_counter = 7\n max_cycle_counter2 = 3\n"));
    EXPECT_EQ(gv::pauli, 0.25);
    EXPECT_TRUE(gv::pop_phononl); // absent: on
    EXPECT_TRUE(gv::inter_facel);
    EXPECT_FALSE(gv::gaussian_correlationl);
    EXPECT_EQ(nc::max_cycle_counterv, (std::array<int, 3>{7, 3, 7}));
    EXPECT_TRUE(has_line(out, " assuming exponential shaped in-plane roughness correlation")) << out;

    reset_state();
    const std::string bad = settings_stop(scattering(" acoustic-phonon-scattering = elastik\n"));
    EXPECT_TRUE(has_line(bad, " including elastic acoustic phonons per default")) << bad;
}

// The coupling table of electron-electron scattering is allocated at the
// start of a run for that mechanism only; a re-read cannot switch it on.
TEST_F(NegfInput, RereadSwitchesElectronElectronScatteringOnlyOff) {
    const std::string on =
        scattering(" acoustic-phonon-scattering = no\n electron-electron-scattering = yes\n");
    write("test.in", on);
    auto r = test_support::run_captured(damping_reread);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_FALSE(gv::electron_electronl);
    EXPECT_TRUE(contains(r.out, "electron-electron scattering can only be switched on at the start of a run"))
        << r.out;

    gv::electron_electronl = true;
    write("test.in", scattering(" acoustic-phonon-scattering = no\n electron-electron-scattering = no\n"));
    r = test_support::run_captured(damping_reread);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_FALSE(gv::electron_electronl);
}
