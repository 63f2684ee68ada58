// The input driver's progress lines and the spin NEGF and Monte Carlo
// controls in a full run.
#include "sq3_run_fixture.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Checks which input steps the driver reports, in which order, and that a bad control entry ends
// the run. The tests start from the same example text, either unchanged with a debug level on the
// command line or with one extra section appended. progress_lines() reduces the printed output to
// the step names between the two framing lines, so a whole run can be compared with one ordered
// list. The two error tests rely on that order too: each looks for the absence of a step that
// comes after the failing one.
class DriverRun : public sq3_run_fixture {
  protected:
    DriverRun() : sq3_run_fixture("e2e_driver_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in");
    }
};

// The progress lines between the two framing lines, in print order.
std::vector<std::string> progress_lines(const std::string& out) {
    std::vector<std::string> done;
    // Stays false until the opening line is seen, so " done " lines printed earlier are ignored;
    // without an opening line the result is empty.
    bool inside = false;
    for (const auto& l : lines_of(out)) {
        if (l == " Processing input file.") inside = true;
        // Stopping here keeps progress lines of later stages out of the list.
        if (l == " Processing of input file finished.") break;
        // rfind with position 0 tests for a prefix only, and substr(6) removes the six characters
        // of " done ", so " done read_ion_info" becomes "read_ion_info".
        if (inside && l.rfind(" done ", 0) == 0) done.push_back(l.substr(6));
    }
    return done;
}

} // namespace

TEST_F(DriverRun, ProgressLinesFollowTheInputOrderAboveDebugLevelTwo) {
    auto r = run(example(), {"-debuglevel", "3"});
    // The order matters here: a missing, additional or swapped step makes the comparison fail, so
    // a change to the driver's sequence has to be repeated in this list.
    const std::vector<std::string> expected = {"get_material_info",
                                               "alloc_mat_models",
                                               "read_zb_binary_models",
                                               "read_zb_ternary_models",
                                               "read_wz_binary_models",
                                               "read_wz_ternary_models",
                                               "normalize_principal_axes",
                                               "read_alloy_info",
                                               "read_doping_info",
                                               "read_impurity_info",
                                               "set_dimension",
                                               "get_flow_control_input",
                                               "get_numeric_control",
                                               "get_control_magnetic_field",
                                               "get_control_electric_field",
                                               "get_control_NEGF_spin",
                                               "get_control_MonteCarlo",
                                               "material_orientation",
                                               "get_poisson_clusters",
                                               "get_quantum_clusters",
                                               "get_quantum_models",
                                               "get_current_clusters",
                                               "get_current_models",
                                               "get_quant_recombination_input",
                                               "read_mat_interfaces",
                                               "read_electrolyte_info",
                                               "read_ion_info",
                                               "read_layer_info",
                                               "get_voltage_sweep",
                                               "get_control_out",
                                               "get_control_cinchel",
                                               "get_control_tight_binding"};
    EXPECT_EQ(progress_lines(r.out), expected) << r.out;
    // These two searches cover the entire output, including what lies outside the framing lines
    // and is therefore invisible to the list comparison.
    EXPECT_FALSE(contains(r.out, "done match_geo_to_fid"));
    EXPECT_FALSE(contains(r.out, "done get_control_optics"));
    // Without the section no spin NEGF directory is made.
    EXPECT_FALSE(fs::exists(dir / "output" / "NEGF_spin"));

    r = run(example(), {"-debuglevel", "2"});
    // An empty list would also result from a run that never reached the input stage; the closing
    // line checked next rules that out.
    EXPECT_TRUE(progress_lines(r.out).empty()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Processing of input file finished."));
}

TEST_F(DriverRun, SpinNegfEntryWithoutEnergyPointsStops) {
    // The section is otherwise filled in, with the feature switched on, so that the zero number of
    // energy points is the value being rejected.
    const auto r = run(example() + "\n$NEGF-spintronics\n NEGF-spintronics-on = yes\n"
                                   " scattering-iterations = 3\n grid-points-in-energy = 0\n"
                                   "$end_NEGF-spintronics\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error detected in SUBROUTINE get_control_NEGF_spin.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " The expected integer value must be a positive number.")) << r.out;
    // get_poisson_clusters comes after get_control_NEGF_spin in the list above, so its absence
    // shows that the run did not carry on past the error.
    EXPECT_FALSE(contains(r.out, "done get_poisson_clusters"));
}

TEST_F(DriverRun, MonteCarloEntryWithZeroTimestepStops) {
    // Transport is switched off here, yet the timestep is still expected to be checked; zero is
    // the boundary case, since the value must be strictly positive.
    const auto r = run(example() + "\n$Monte-Carlo\n Monte-Carlo-transport = no\n timestep = 0d0\n"
                                   "$end_Monte-Carlo\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error detected in SUBROUTINE get_control_MonteCarlo.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Specifier: timestep")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Expected double value must be positive.")) << r.out;
    // material_orientation is the step directly after get_control_MonteCarlo in the list above.
    EXPECT_FALSE(contains(r.out, "done material_orientation"));
}
