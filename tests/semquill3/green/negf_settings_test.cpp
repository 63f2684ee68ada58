// The settings read of the NEGF input, "$global-parameters-NEGF": the
// defaults of a run without the section, the band width of the
// self-energies from a length, the values that stop the run, the
// spellings of the solver choices, the import switches, the directories
// and a section of two entries.
#include "negf_input_fixture.hpp"

#include <filesystem>

using namespace negf_test;
namespace fs = std::filesystem;

namespace {

std::string global(const std::string& body) {
    return block("$global-parameters-NEGF", body);
}

} // namespace

TEST_F(NegfInput, WithoutAnySectionEveryDefaultApplies) {
    // The file still holds a section, only not the NEGF one, so what is tested is the missing
    // section and not an empty file.
    const std::string out = settings("$other\n x = 1\n$end_other\n");
    // Hint blocks name the place: a section the file lacks has no line.
    const auto hint = lines_from(out, "Input for this flag should be an integer value.", 5);
    // The size is asserted, not merely expected, because the lines below index into the vector and
    // a shorter one would be read past its end.
    ASSERT_EQ(hint.size(), 5u) << out;
    EXPECT_TRUE(has_words(hint[1], "Line: -1")) << hint[1];
    EXPECT_EQ(hint[2], " Keyword:$global-parameters-NEGF");
    EXPECT_EQ(hint[3], " Specifier:grid_points_in_z");
    EXPECT_TRUE(has_words(hint[4], "setting grid_points_in_z to the default 39")) << hint[4];
    EXPECT_TRUE(has_line(out, " no damping in the poisson equation...")) << out;
    EXPECT_TRUE(has_line(out, " no damping in the self-energies...")) << out;
    EXPECT_FALSE(contains(out, "slope_damping")) << out;
    EXPECT_TRUE(has_line(out, " using the default Pauli value =     0.500000 (The correct value is 0.5d0.)"))
        << out;
    // The banner line is the anchor and the third line of the block is the one compared; the
    // default type it names, direct, is the 'D' expected in contact_typec further down.
    const auto contact = lines_from(out, "*********************ERROR***********************", 3);
    ASSERT_EQ(contact.size(), 3u) << out;
    EXPECT_EQ(contact[2], " Setting the contact to default type: direct");

    EXPECT_EQ(nc::nz, 39);
    EXPECT_EQ(nc::nez, 80);
    EXPECT_EQ(nc::ne, 80);
    EXPECT_EQ(nc::nr_dself, 6);
    EXPECT_EQ(nc::c_nz, 7); // nr_dself + 1
    // A value-initialised std::array holds zeros, so this is the state behind the line about the
    // poisson equation having no damping.
    EXPECT_EQ(nc::poisson_dampingv, (std::array<double, 3>{}));
    EXPECT_EQ(gv::max_energy_factor, 0.9);
    EXPECT_EQ(gv::grid_power, -1e10);
    EXPECT_EQ(gv::e_grid_power, -1e10);
    EXPECT_EQ(nc::limit_density_convergence, 5e-5);
    EXPECT_FALSE(gv::gainl);
    EXPECT_EQ(gv::gainintegratedevicefromtov, (std::array<double, 2>{0.0, 100.0}));
    EXPECT_TRUE(gv::solvepoissonequationl);
    EXPECT_EQ(gv::poissonnewtonmethodc, "Newton-3");
    EXPECT_EQ(gv::schroedingerpoissonpredictorc, "Exp");
    EXPECT_EQ(gv::schroedpoissonpredictor_lambda, 0.8);
    EXPECT_TRUE(gv::readinputfileagainl);
    EXPECT_TRUE(gv::zero_driftvector_in_contactsl);
    EXPECT_EQ(gv::save_every_nth_iteration, 20);
    EXPECT_TRUE(nc::mkl_defaultl);
    EXPECT_TRUE(nc::mkl_set_dynamicl);

    EXPECT_FALSE(gv::elastic_acoustic_phonon_scatteringl);
    EXPECT_TRUE(gv::inelastic_acoustic_phonon_scatteringl);
    EXPECT_TRUE(gv::pop_phononl);
    // The flags are joined into one expectation: a failure shows that at least one of them is set,
    // but not which one.
    EXPECT_FALSE(gv::charged_impl || gv::inter_facel || gv::alloy_scatteringl || gv::electron_electronl ||
                 gv::ballisticl || gv::tormig_approximationl || gv::boostl);
    EXPECT_EQ(gv::contact_scat, 100);
    EXPECT_EQ(gv::contact_sc_pot, 1.0);
    EXPECT_EQ(nc::max_cycle_counterv, (std::array<int, 3>{20, 20, 20}));
    EXPECT_EQ(gv::sc_boost_factor, 3);
    EXPECT_EQ(gv::sc_boost_limit, 0.03);

    EXPECT_EQ(gv::contact_typec, 'D');
    EXPECT_FALSE(gv::contact_occl || gv::contact_poissl || gv::heated_leadsl);
    EXPECT_EQ(gv::contact_temperature, 300.0);
    EXPECT_EQ(gv::left_contact_temperature, 300.0);
    EXPECT_EQ(gv::right_contact_temperature, 300.0);
    EXPECT_EQ(gv::left_drift, -1e-10);
    EXPECT_EQ(gv::right_drift, -1e-10);
    EXPECT_EQ(gv::slope_limit, 0.01);
    EXPECT_FALSE(contains(out, "slope of the poisson potential gets changed")) << out;

    // The output tree below the run's output directory.
    for (const char* d : {"out/NEGF_data/contact", "out/NEGF_data/sc_rates", "out/NEGF_data/stop",
                          "out/NEGF_data/structure", "out/NEGF_data/convergence", "out/test_debug"})
        EXPECT_TRUE(fs::is_directory(dir / d)) << d;
    // This directory depends on the switch output-k-resolved, which is not given here; the test
    // with another NEGF directory sets it to yes and expects the directory to exist.
    EXPECT_FALSE(fs::exists(dir / "out/NEGF_data/k_resolved"));
    EXPECT_EQ(gv::greendirectoryc, "out/NEGF_data/");
    // The contact directory is kept relative to greendirectoryc, while the structure directory
    // carries the whole path. Joining the first two gives out/NEGF_data/contact/, one of the
    // directories checked above, so the trailing slash of each part matters.
    EXPECT_EQ(gv::greendirectorycontactc, "contact/");
    EXPECT_EQ(gv::structuredirectoryc, "out/NEGF_data/structure/");
}

// L = 100 nm, nz = 39: the band width is the range over the spacing,
// rounded, at least 1; the contact block covers it.
TEST_F(NegfInput, NonDiagonalRangeInGridPoints) {
    struct row {
        const char* range;
        int nr_dself, c_nz, truncated, rounded;
    };
    // For 20 nm the ratio is 20 / 100 * 39 = 7.8: truncated 7, rounded 8, and a contact block of 8
    // + 1 = 9. For 0.25 nm it is 0.0975, so both print 0 and the band width is raised to 1. The
    // block is then 5 and not 2, so band width plus one is not the only bound on it.
    for (const row& r : {row{"0.25d0", 1, 5, 0, 0}, row{"20d0", 8, 9, 7, 8}}) {
        SCOPED_TRACE(r.range);
        // The settings live in global variables, so values read for one row would still stand when
        // the next is read. Each row starts from the reset state to keep its result independent of
        // the order of the rows.
        reset_state();
        const std::string out =
            settings(global(" grid_points_in_z = 39\n non_diagonal_range = " + std::string(r.range) +
                            "\n contact_points = 1\n"));
        EXPECT_EQ(nc::nr_dself, r.nr_dself);
        EXPECT_EQ(nc::c_nz, r.c_nz);
        // The number is formatted ten characters wide, as a Fortran I10 would print it, so the
        // blanks in front of it are part of the comparison.
        EXPECT_TRUE(has_line(out, " number of nondiagonal (z,z')-bands of the self-energies: Nr_dself = " +
                                      sq3::fortran_format::format_i(r.nr_dself, 10)))
            << out;
        // The blank in front of INT belongs to the label: without it the text would also be found
        // inside the NINT line checked next, which prints 8 where this one prints 7.
        EXPECT_EQ(after(out, " INT(non_diagonal_range / L * DBLE(Nz)) = "),
                  std::vector<double>{double(r.truncated)});
        EXPECT_EQ(after(out, "NINT(non_diagonal_range / L * DBLE(Nz)) = "),
                  std::vector<double>{double(r.rounded)});
        // A contact count at or below the band width never lowers the block.
        EXPECT_TRUE(has_line(out, " number of grid points in the contacts too low")) << out;
    }
}

// Values the later NEGF set-up cannot use stop the settings read with a
// report that names the key and the value.
TEST_F(NegfInput, UnusableValuesStop) {
    struct row {
        const char* body;
        const char* line;
    };
    // Each row needs only one unusable value to stop. Several are near misses in spelling:
    // NEWTON-2, NONE and No-Ravelin stop here, while newton-2, none and no-Ravelin are accepted in
    // the tests below, so case is not simply ignored. newton-1 differs again: it is recognised,
    // but refused for the NEGF code. The range of 1d30 would mean about 3.9e29 bands, far beyond a
    // 32-bit integer, and must still end in the ordinary report.
    const row rows[] = {
        // Grid counts: the energy grids divide by the count less one, and
        // the device needs a point between its two contact ends.
        {" grid_points_in_z = 2\n", "should be >= 3."},
        {" grid_points_in_z = 39\n grid_points_in_Ez = 1\n", "should be >= 2."},
        {" grid_points_in_z = 39\n grid_points_in_E = 0\n", "should be >= 2."},
        // Contact blocks of 7 points in a device of 5.
        {" grid_points_in_z = 5\n", "grid points of a contact block: c_Nz = 7"},
        // A band width far beyond the device.
        {" grid_points_in_z = 39\n non_diagonal_range = 1d30\n", "grid points of the device: Nz = 39"},
        // The checkpoint interval divides the iteration counter.
        {" grid_points_in_z = 39\n save-every-nth-iteration = 0\n", "should be >= 1."},
        {" grid_points_in_z = 39\n gain = yes\n gain-output-every-nth-iteration = 0\n", "should be >= 1."},
        {" grid_points_in_z = 39\n gain-integrate-device-from-to = 1d0 2d0 3d0\n",
         "However, expected size is '2'. Please adjust your values."},
        {" grid_points_in_z = 39\n gain-integrate-device-from-to = 6d0 5d0\n",
         "The value for the right boundary must be larger than"},
        {" grid_points_in_z = 39\n Poisson-Newton-method = NEWTON-2\n",
         "Poisson-Newton-method = NEWTON-2 not implemented yet."},
        {" grid_points_in_z = 39\n Poisson-Newton-method = newton-1\n",
         "'Newton-1' not implemented yet for NEGF code."},
        {" grid_points_in_z = 39\n Schroedinger-Poisson-Predictor = NONE\n",
         "Valid options are: 'Exp', 'Fermi'"},
        {" grid_points_in_z = 39\n solve-Poisson-equation = y\n",
         "Input for this flag must be 'yes' or 'no'."},
        {" grid_points_in_z = 39\n get-potential-from-semquill = No-Ravelin\n",
         "Unexpected entry found in input file."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        reset_state();
        // Inputs expected to end the run go through settings_stop, and those expected to be read
        // to the end go through settings; both hand back the printed text.
        const std::string out = settings_stop(global(r.body));
        EXPECT_TRUE(has_words(out, r.line)) << out;
    }
    // The below-minimum report in full.
    reset_state();
    const std::string out = settings_stop(global(" grid_points_in_z = 39\n grid_points_in_Ez = 1\n"));
    const auto report = tail(out, 5);
    // The iterator begin() + 4 below is valid only if the report has at least four lines, so a
    // shorter one has to end the test here.
    ASSERT_EQ(report.size(), 5u) << test_support::ending(out, 5);
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + 4),
              (std::vector<std::string>{" Error input_start: Expected integer value for",
                                        " keyword:  $global-parameters-NEGF", " specifier: grid_points_in_Ez",
                                        " should be >= 2."}));
    EXPECT_TRUE(has_words(report[4], "Your value was: 1")) << report[4];
}

// A limit of 0 or below would never end the density iteration; any positive
// one ends it, when read first and when the run reads the file again.
TEST_F(NegfInput, DensityLimitMustBePositiveAtEveryReading) {
    for (const char* value : {"0d0", "-1d-5"}) {
        SCOPED_TRACE(value);
        reset_state();
        const std::string out = settings_stop(
            global(std::string(" grid_points_in_z = 39\n limit-for-density-convergence = ") + value + "\n"));
        // The text searched for ends before the value, so the same search serves both rows, 0 as
        // the boundary and -1d-5 below it.
        const auto error = lines_from(out, " Error input_start: limit-for-density-convergence = ", 1);
        ASSERT_EQ(error.size(), 1u) << out;
        EXPECT_TRUE(contains(error[0],
                             " (line 3 of test.in, $global-parameters-NEGF) must be positive: the "
                             "density iteration ends only once the density changes by less than it, "
                             "and a change is never below 0."))
            << error[0];
    }
    reset_state();
    // 1d-300 still lies within the normal range of a double, whose smallest value is about
    // 2.2e-308, so it arrives as a positive number and is not rounded to 0.
    settings(global(" grid_points_in_z = 39\n limit-for-density-convergence = 1d-300\n"));
    EXPECT_EQ(nc::limit_density_convergence, 1e-300);

    // Only the file is replaced and the state is not reset: the accepted limit of 1e-300 still
    // stands when the file is read again. The stop must therefore come from the new 0d0 in the
    // file and not from the first reading.
    write("test.in", global(" grid_points_in_z = 39\n limit-for-density-convergence = 0d0\n"));
    const auto r = test_support::run_captured(damping_reread);
    ASSERT_TRUE(r.stopped()) << r.out;
    // The report of the second reading is checked for the place it names; the wording of its first
    // line is left open, unlike in the first reading above.
    const auto report = lines_from(r.out, " Error input_start: limit-for-density-convergence", 4);
    ASSERT_EQ(report.size(), 4u) << r.out;
    EXPECT_TRUE(has_words(report[1], "Line: 3")) << report[1];
    EXPECT_EQ(report[2], " Keyword:$global-parameters-NEGF");
    EXPECT_EQ(report[3], " Specifier:limit-for-density-convergence");
}

// The gain is calculated at photon_number photon energies: without any it
// would stop at its first output, after the solves. Without gain the count
// plays no part.
TEST_F(NegfInput, PhotonNumberOfTheGainMustBePositive) {
    struct row {
        const char* body;
        bool stops;
    };
    // The last two rows cover gain switched off and gain not given, which defaults to off. In
    // both, a count of 0 is accepted. With gain on, 1 is the smallest count that passes.
    const row rows[] = {
        {" gain = yes\n photon_number = 0\n", true},
        {" gain = yes\n photon_number = -3\n", true},
        {" gain = yes\n photon_number = 1\n", false},
        {" gain = no\n photon_number = 0\n", false},
        {" photon_number = 0\n", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        reset_state();
        const std::string input = global(std::string(" grid_points_in_z = 39\n") + r.body);
        // An accepted row has no expectations of its own: it is only passed to settings instead of
        // settings_stop, and the loop goes on because there is no report to look at.
        if (!r.stops) {
            settings(input);
            continue;
        }
        const std::string out = settings_stop(input);
        const auto report = lines_from(out, " Error input_start: photon_number = ", 4);
        ASSERT_EQ(report.size(), 4u) << out;
        EXPECT_TRUE(contains(report[0],
                             " (line 4 of test.in, $global-parameters-NEGF) must be at least 1: the "
                             "gain is calculated at that many photon energies."))
            << report[0];
        EXPECT_TRUE(has_words(report[1], "Line: 4")) << report[1];
        EXPECT_EQ(report[2], " Keyword:$global-parameters-NEGF");
        EXPECT_EQ(report[3], " Specifier:photon_number");
    }
}

// The upper energy of the grids is the larger of max_energy_factor * kBT and
// two LO-phonon energies: a factor of 0 or below plays no part, and says so.
TEST_F(NegfInput, MaxEnergyFactorOfZeroOrBelowIsSaid) {
    struct row {
        const char* body;
        double factor;
        bool warned;
    };
    // The warning follows the sign of the factor, not a comparison of energies. A factor of 1d-3
    // gives only about 2.6e-5 eV at 300 K and is still read without a warning. The empty row shows
    // that the default of 0.9 gives none either.
    const row rows[] = {
        {" max_energy_factor = 0d0\n", 0.0, true},
        {" max_energy_factor = -12d0\n", -12.0, true},
        {" max_energy_factor = 1d-3\n", 1e-3, false},
        {" max_energy_factor = 12d0\n", 12.0, false},
        {"", 0.9, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        reset_state();
        const std::string out = settings(global(std::string(" grid_points_in_z = 39\n") + r.body));
        // A factor that plays no part is still stored as given: -12 stays -12 and is not replaced
        // by 0 or by the default.
        EXPECT_EQ(gv::max_energy_factor, r.factor);
        const auto warning = lines_from(out, " Warning: max_energy_factor = ", 1);
        ASSERT_EQ(warning.size(), r.warned ? 1u : 0u) << out;
        // Without a warning the vector is empty, so the text comparison below must not be reached.
        if (!r.warned) continue;
        EXPECT_TRUE(contains(warning[0],
                             "(line 3 of test.in, $global-parameters-NEGF) is not positive: "
                             "max_energy_factor * kBT lies below the energy of two LO phonons, "
                             "which then sets the maximum energy of the total energy grid, so the "
                             "factor plays no part in the run."))
            << warning[0];
    }
}

// This switch takes a wrong word as a reason to stop. The same word, maybe, given for
// zero-drift-vector-in-contacts in a later test is read as a yes.
TEST_F(NegfInput, WrongStrictEntryIsShownAtItsFullWidth) {
    const std::string out = settings_stop(global(" grid_points_in_z = 39\n MKL-set-dynamic = maybe\n"));
    const auto report = tail(out, 6);
    ASSERT_EQ(report.size(), 6u) << test_support::ending(out, 6);
    EXPECT_EQ(report[0], " Unexpected entry found in input file.");
    EXPECT_TRUE(has_words(report[2], "line: 3")) << report[2];
    EXPECT_EQ(report[3], "  keyword:  $global-parameters-NEGF");
    EXPECT_EQ(report[4], "  specifier: MKL-set-dynamic");
    // The entry is printed with its padding: 5 letters and 84 blanks make 89 characters. Trimming
    // the line in the output would break this comparison.
    EXPECT_EQ(report[5], " Your wrong entry was: maybe" + std::string(84, ' '));
}

TEST_F(NegfInput, SolverChoicesAndTheirSpellings) {
    struct row {
        const char* body;
        const char* method;
        const char* predictor;
        const char* line;
    };
    // Each row sets one of the two choices and expects the other at its default, Newton-3 or Exp,
    // so a key that changed both would show.
    const row rows[] = {
        {" Poisson-Newton-method = newton-2\n", "Newton-2", "Exp",
         " Poisson-Newton-method = Newton-2 (Newton iterator of semquill3)"},
        {" Poisson-Newton-method = Newton-5\n", "Newton-5", "Exp",
         "      with automatically determined residual larger than 1d-16)"},
        {" Schroedinger-Poisson-Predictor = fermi\n", "Newton-3", "Fermi",
         " Schroedinger-Poisson-Predictor = Fermi (Fermi predictor)"},
        {" Schroedinger-Poisson-Predictor = none\n", "Newton-3", "none",
         " Schroedinger-Poisson-Predictor = none (no predictor)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        reset_state();
        const std::string out = settings(global(" grid_points_in_z = 39\n" + std::string(r.body)));
        // What is kept is the program's own spelling and not the one entered: newton-2 becomes
        // Newton-2 and fermi becomes Fermi, while none stays in small letters.
        EXPECT_EQ(gv::poissonnewtonmethodc, r.method);
        EXPECT_EQ(gv::schroedingerpoissonpredictorc, r.predictor);
        EXPECT_TRUE(has_line(out, r.line)) << out;
    }
}

// The three starting potentials of "get-potential-from-semquill".
TEST_F(NegfInput, PotentialFromMainChoosesTheStartingGuess) {
    struct row {
        const char* entry;
        bool main, ravelin, chempot;
    };
    // Exactly one of the three flags is set for each entry: yes sets main, no-Ravelin sets ravelin
    // and a plain no, here in capitals, sets chempot. All three are compared, so a second flag
    // left on would fail the row.
    for (const row& r : {row{"yes", true, false, false}, row{"NO", false, false, true},
                         row{"no-Ravelin", false, true, false}}) {
        SCOPED_TRACE(r.entry);
        reset_state();
        settings(
            global(" grid_points_in_z = 39\n get-potential-from-semquill = " + std::string(r.entry) + "\n"));
        EXPECT_EQ(gv::getpotentiall, r.main);
        EXPECT_EQ(gv::getpotentialguessravelinl, r.ravelin);
        EXPECT_EQ(gv::getpotentialguesschempotl, r.chempot);
    }
}

TEST_F(NegfInput, DriftAndSlopeAtTheContacts) {
    // Nonequilibrium contacts: the slope and the drift maximum are read; the
    // maximum is given in 1/nm and kept in 1/Angstrom.
    std::string out =
        settings(global(" grid_points_in_z = 39\n zero-drift-vector-in-contacts = no\n"
                        " given_slope = yes\n poisson_slope = 2d-6\n drift-vector-maximum = 3d0\n"
                        " off_drift = 1d-3\n"));
    EXPECT_FALSE(gv::zero_driftvector_in_contactsl);
    EXPECT_TRUE(gv::given_slopel);
    EXPECT_EQ(gv::poisson_slope, 2e-6);
    // One nanometre is ten Angstrom, so 3 per nm becomes 0.3 per Angstrom. This value goes through
    // arithmetic and is compared with a tolerance of a few rounding steps; the values kept as read
    // are compared exactly.
    EXPECT_DOUBLE_EQ(gv::driftvector_maximum, 0.3);
    EXPECT_EQ(gv::off_drift, 1e-3);
    const auto field = lines_from(out, "[kV/cm]", 1);
    ASSERT_EQ(field.size(), 1u) << out;
    const auto kv_cm = after(field[0], "=");
    ASSERT_EQ(kv_cm.size(), 1u) << field[0];
    // A field of 0.2 kV/cm is 200 V/cm, or 2e-6 V per Angstrom, which is the number given for
    // poisson_slope.
    EXPECT_NEAR(kv_cm[0], 0.2, 1e-12);

    // Any entry but no means metallic contacts; given_slope is then not read.
    reset_state();
    out = settings(
        global(" grid_points_in_z = 39\n zero-drift-vector-in-contacts = maybe\n given_slope = yes\n"));
    EXPECT_TRUE(gv::zero_driftvector_in_contactsl);
    EXPECT_FALSE(gv::given_slopel);
    EXPECT_TRUE(has_line(out, " using a finite slope of the potential at the contacts!!!")) << out;
    // The key is not given in this second input, so the 0.3 of the first part must be gone.
    EXPECT_EQ(gv::driftvector_maximum, -1.0);
}

// The final flag is the same as the default, so it alone could not show that the entry was read.
// The two neighbouring output lines do: the first reports the switch as disabled, and the next one
// directly reports it as enabled again.
TEST_F(NegfInput, ThreadsWithoutACountStayDynamic) {
    const std::string out = settings(global(" grid_points_in_z = 39\n MKL-set-dynamic = no\n"));
    const auto l = lines_from(out, "MKL: Dynamic adjustment of the number of threads is disabled.", 2);
    ASSERT_EQ(l.size(), 2u) << out;
    EXPECT_EQ(l[1], " MKL: Dynamic adjustment of the number of threads is enabled. (default)");
    EXPECT_TRUE(nc::mkl_set_dynamicl);
}

TEST_F(NegfInput, OtherNegfDirectoryKeepsTestDebugInTheOutputDirectory) {
    settings(global(" grid_points_in_z = 39\n directory-NEGF = transport\n output-k-resolved = yes\n"));
    // The name given replaces only NEGF_data: it stays below the output directory and gets the
    // trailing slash that the joined paths need.
    EXPECT_EQ(gv::greendirectoryc, "out/transport/");
    for (const char* d :
         {"out/transport/contact", "out/transport/sc_rates", "out/transport/stop", "out/transport/structure",
          "out/transport/convergence", "out/transport/k_resolved", "out/test_debug"})
        EXPECT_TRUE(fs::is_directory(dir / d)) << d;
    // The default directory must not appear even as an empty one, so it may not be created before
    // the entry is known.
    EXPECT_FALSE(fs::exists(dir / "out/NEGF_data"));
}

// Each entry is read in turn: the second decides, a key only the first
// gives falls back to its default, or keeps its value where absence leaves
// it unchanged.
TEST_F(NegfInput, SecondEntryDecides) {
    // The repeated grid_points_in_z opens the second entry, which holds nothing else. The two
    // other keys belong to the first entry alone and show the two ways an absent key is treated.
    settings(global(" grid_points_in_z = 30\n grid_points_in_Ez = 10\n grid_exponent = -0.5d0\n"
                    " grid_points_in_z = 31\n"));
    EXPECT_EQ(nc::nz, 31);
    // Without any entry this would be 80; the 10 of the first entry survives because absence
    // leaves this value unchanged.
    EXPECT_EQ(nc::nez, 10);
    // Here absence in the second entry brings back the default, -0.3, over the -0.5 that the first
    // entry gave.
    EXPECT_EQ(nc::grid_exponent, -0.3);
}
