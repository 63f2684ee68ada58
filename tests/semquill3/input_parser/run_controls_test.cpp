// The run-control readers that take their values from the material database
// (and the input file): constants and scaling, lattice temperature and its
// sweep; and the unit labels and conversions built on the constants.
#include "database_fixture.hpp"

#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/unit_conversions.hpp"

#include <array>
#include <vector>

namespace {

namespace pc = sq3::mod_physical_constants;
namespace dc = sq3::derived_constants;
namespace gp = sq3::mod_global_parameters;

// A shipped data file without the block of the keyword (and its comment lines).
std::string without_block(const std::string& file, const std::string& keyword) {
    // The qualifier is needed: unqualified, the name would resolve to this very function, whose
    // two string parameters also fit, and it would call itself without end.
    return test_support::without_block(shipped_data_file(file), keyword);
}

// Changes only the returned text. Where a test hands over its address, as with
// constants(&negative), the string must be a named variable that outlives the call.
std::string shipped_with(const std::string& from, const std::string& to) {
    return replaced(shipped_data_file("database.in"), from, to);
}

// Both helpers load the database before they open the capture, so the returned text holds only
// what the constants reader prints, and an empty string means that the reader itself was silent.
class ConstantsTest : public DatabaseTest {
  protected:
    // Reads the database and the constants; returns what the reader printed.
    std::string constants(const std::string* database = nullptr) {
        read_shipped_db(database);
        sq3::out::capture cap;
        sq3::read_constants_and_scaling();
        return cap.str();
    }
    // Taking a reference lets a test pass the result of shipped_with directly: the temporary lives
    // until the end of the full expression, so the pointer given to read_shipped_db stays valid
    // throughout.
    std::string constants_stop(const std::string& database) {
        read_shipped_db(&database);
        sq3::out::capture cap;
        // An EXPECT macro, because the ASSERT macros return without a value and do not compile in
        // a function that returns a string. If no stop comes, the test is marked failed and the
        // text is still returned.
        EXPECT_THROW(sq3::read_constants_and_scaling(), sq3::stop_exception);
        return cap.str();
    }
};

TEST_F(ConstantsTest, DerivedConstantsFromTheShippedDatabase) {
    const std::string out = constants();
    EXPECT_EQ(out, "");
    EXPECT_NEAR(pc::hydrogen_ionization_energy_ev, 13.605693, 1e-6);
    // One hartree is twice the hydrogen ionization energy: 2 * 13.605693 = 27.211386.
    EXPECT_NEAR(pc::hartree_ev, 27.211386, 1e-6);
    EXPECT_NEAR(pc::bohr_radius, 5.29177211e-11, 1e-18);
    // The same quantity as the next one in other units: 6.10426432e-39 J m^2 / 1.602176634e-19 =
    // 3.809982e-20 eV m^2, and 1 m^2 is 1e20 square angstroms, which gives 3.809982.
    EXPECT_NEAR(dc::h2b2m_evaa2, 3.809982, 1e-6);
    // Compared as a ratio, since the value is of order 1e-39 and an absolute tolerance such as
    // 1e-8 would accept any tiny number, even zero.
    EXPECT_NEAR(dc::h2b2m_jm2 / 6.10426432e-39, 1.0, 1e-8);
    EXPECT_EQ(sq3::mod_input_scaling::l0, 1e-9);
    EXPECT_EQ(sq3::mod_input_scaling::kp_k2b_wz, 6.10426432246e-39);

    // The sign of the electron charge does not matter.
    const double rydberg = pc::hydrogen_ionization_energy_ev, radius = pc::bohr_radius;
    // The two locals above are copies, taken because the pc variables are globals that the second
    // read overwrites.
    reset_all();
    const std::string negative =
        shipped_with("electron-charge     = 1.602176634d-19", "electron-charge     = -1.602176634d-19");
    constants(&negative);
    // Proves that the negative charge really arrived; if the replacement had not taken effect, the
    // two equalities below would hold trivially.
    EXPECT_LT(pc::electron_charge, 0.0);
    // The energy in eV comes from a division by the charge, so a signed charge in an odd power
    // would turn it negative. Exact equality demands that only the magnitude counts.
    EXPECT_EQ(pc::hydrogen_ionization_energy_ev, rydberg);
    EXPECT_EQ(pc::bohr_radius, radius);
}

TEST_F(ConstantsTest, DebugLevelElevenPrintsTheDerivedConstants) {
    // Level 10 is the highest that must stay silent and 11 the lowest that prints, so the pair
    // fixes the threshold from both sides.
    sq3::system_specific_module::debuglevel = 10;
    EXPECT_EQ(constants(), "");
    reset_all();
    // Set after the reset and before the read, so that it is in force when the reader looks at it.
    sq3::system_specific_module::debuglevel = 11;
    const std::string out = constants();
    // The padding before each equals sign is part of the label, so a shifted column fails. Each
    // label is searched for on its own, which leaves the order of the lines open.
    const std::array<const char*, 8> labels = {
        " pi                              = ", " reduced_planck_constant         = ",
        " bohr_radius                     = ", " hydrogen_ionization_energy_J    = ",
        " hydrogen_ionization_energy_eV   = ", " Hartree_eV                      = ",
        " h2b2m_eVAA2 (h_bar^2/2m0)       = ", " h2b2m_Jm2(kp_k^2_zb,kp_k^2B_wz) = "};
    for (const char* label : labels)
        EXPECT_TRUE(contains(out, label)) << label << out;
    EXPECT_TRUE(contains(out, " hydrogen_ionization_energy_eV   =   13.605693")) << out;
    EXPECT_TRUE(contains(out, " [eV]\n")) << out;
    EXPECT_TRUE(contains(out, " h2b2m_eVAA2 (h_bar^2/2m0)       =   3.80998")) << out;
    EXPECT_TRUE(contains(out, " [J m^2]  (h_bar^2/2m0)\n")) << out;
}

TEST_F(ConstantsTest, MissingOrRepeatedEntriesStop) {
    // These are the last lines of the error banner. Joined to the message text in one search
    // string, they prove that the message follows the banner directly, while anything printed
    // above remains free.
    const std::string frame = "!------ ERROR in Subroutine read_constants_and_scaling -------------------!\n"
                              "!-------------------------------------------------------------------------!\n";
    // A constant the database lacks.
    std::string out = constants_stop(shipped_with(" speed-of-light      = 2.99792458d8", ""));
    EXPECT_TRUE(contains(out, frame + " Could not find required entry in database!\n"
                                      " Keyword   = $physical-constants"))
        << out;
    // The blank after the name matters: it keeps a longer specifier that merely begins the same
    // way from matching.
    EXPECT_TRUE(contains(out, " Specifier = speed-of-light ")) << out;

    // Two entries of the scaling factors.
    reset_all();
    // The extra q0 line goes in front of the shipped one, so the shipped entry becomes the second
    // and moves down by one line.
    out = constants_stop(shipped_with(" q0         = 1.602176634d-19    ! C\n",
                                      " q0 = 1.0d0\n q0         = 1.602176634d-19    ! C\n"));
    EXPECT_TRUE(contains(out, frame + " Entries in database are not unique!\n"
                                      " Keyword   = $input-scaling-factors"))
        << out;
    EXPECT_TRUE(contains(out, " Specifier = q0 ")) << out;
    const int second = [] {
        // The line of the second q0 entry in the changed database.
        const auto lines = test_support::lines_of(shipped_data_file("database.in"));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(" q0 ", 0) == 0) return static_cast<int>(i) + 2;
        // Without a match the expected text would name line -1, so the check below fails instead
        // of passing by chance.
        return -1;
    }();
    EXPECT_TRUE(
        contains(out, " Last entry was found in line no. " + std::to_string(second) + " of database.\n"))
        << out;
}

TEST_F(ConstantsTest, MissingBlockIsReportedAsMissing) {
    // A db_keys.in that does not require the block: the reader still refuses
    // to run on unset constants.
    write("db_keys.in", replaced(shipped_data_file("db_keys.in"), "$physical-constants required",
                                 "$physical-constants optional"));
    // constants_stop takes only a database text. As db_keys.in changes here too, both files are
    // written and then read by hand.
    write("database.in", without_block("database.in", "$physical-constants"));
    {
        // This capture swallows what loading prints and ends with the block, so the next one sees
        // only the constants reader.
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("", false);
    }
    sq3::out::capture cap;
    EXPECT_THROW(sq3::read_constants_and_scaling(), sq3::stop_exception);
    EXPECT_TRUE(contains(cap.str(), " Could not find required entry in database!\n"
                                    " Keyword   = $physical-constants"))
        << cap.str();
    // With the whole block gone, every constant in it is absent, yet the stop names
    // electron-charge. The check therefore depends on the order in which the reader looks the
    // constants up.
    EXPECT_TRUE(contains(cap.str(), " Specifier = electron-charge ")) << cap.str();
}

TEST_F(ConstantsTest, UnitLabelsAndConversions) {
    // The photon conversions rest on the constants, so these must be read before any conversion is
    // called.
    constants();
    EXPECT_NEAR(sq3::kelvin2celsius(300.0), 26.85, 1e-12);
    EXPECT_EQ(sq3::celsius2fahrenheit(100.0), 212.0);
    // Energy and wavelength are inversely proportional, so zero is a special case: it returns zero
    // where a plain division would give infinity.
    EXPECT_EQ(sq3::photonenergy2wavelength(0.0), 0.0);
    EXPECT_EQ(sq3::photonwavelength2energy(0.0), 0.0);
    // Energies are in eV and wavelengths in micrometres; their product is 1.23984198, so that
    // energy belongs to a wavelength of 1.
    EXPECT_NEAR(sq3::photonenergy2wavelength(1.23984198), 1.0, 1e-7);
    EXPECT_NEAR(sq3::photonwavelength2energy(1.0), 1.23984198, 1e-7);

    const std::vector<double> wavelengths{500.0, 1000.0}, values{1.0, 2.0};
    std::vector<double> energies(2), on_energies(2);
    // The grid is in nanometres: 1000 becomes 1.0 micrometre and 500 becomes 0.5. The points come
    // out reversed so that the energies ascend, and each value moves with its point without being
    // rescaled, so {1, 2} becomes {2, 1}. The caller sizes both output vectors.
    sq3::convertwavelength_to_energygrid(2, wavelengths, values, energies, on_energies);
    EXPECT_NEAR(energies[0], sq3::photonwavelength2energy(1.0), 1e-15);
    EXPECT_NEAR(energies[1], sq3::photonwavelength2energy(0.5), 1e-15);
    EXPECT_EQ(on_energies, (std::vector<double>{2.0, 1.0}));

    struct label_case {
        int dim;
        const char* length;
        const char* label;
    };
    // Each simulated dimension takes one length out of the unit: per area in 1D, per length in 2D,
    // plain amperes in 3D. The 3D row passes mm, which is refused in 1D below, to show that no
    // length is needed there.
    for (const auto& c : std::vector<label_case>{{1, "cm", "[A/cm^2]"},
                                                 {1, "m", "[A/m^2]"},
                                                 {2, "cm", "[A/cm]"},
                                                 {2, "m", "[A/m]"},
                                                 {3, "mm", "[A]"}})
        EXPECT_EQ(sq3::unitcurrent(c.dim, c.length), c.label) << c.dim << c.length;

    // The second argument chooses the brackets and may be left out. A dimensionless parameter
    // gives an empty label, or bare brackets if they were asked for, and trailing blanks in the
    // name are ignored.
    EXPECT_EQ(sq3::unit("elastic-constants", "()"), "(GPa)");
    EXPECT_EQ(sq3::unit("elastic-constants"), "GPa");
    EXPECT_EQ(sq3::unit("Luttinger-parameters", "[]"), "[]");
    EXPECT_EQ(sq3::unit("8x8kp-parameters(6)"), "");
    EXPECT_EQ(sq3::unit("varshni-parameters(1)", "[]"), "[eV/K]");
    EXPECT_EQ(sq3::unit("conduction-band-masses  "), "m0");

    // The calls are stored as functions so that they throw inside EXPECT_THROW and not while the
    // table is being built.
    struct stop_case {
        std::function<void()> call;
        const char* message;
    };
    // The capitalized Elastic-constants shows that names are matched with regard to case.
    const std::vector<stop_case> stops = {
        {[] { sq3::unitcurrent(1, "mm"); }, " Error UnitCurrent: lengthC ill-defined. lengthC = mm\n"},
        {[] { sq3::unitcurrent(4, "cm"); }, " Error UnitCurrent: dim ill-defined.\n"},
        {[] { sq3::unit("Elastic-constants"); },
         " Error Units: material_parameterC ill-defined. material_parameterC = Elastic-constants\n"},
        {[] { sq3::unit("elastic-constants", "{}"); },
         " Error Unit: bracketsC ill-defined. bracketsC = {}\n"},
    };
    for (const auto& s : stops) {
        sq3::out::capture cap;
        EXPECT_THROW(s.call(), sq3::stop_exception);
        // Full equality, so nothing else may be printed before the stop.
        EXPECT_EQ(cap.str(), s.message);
    }
}

// The two helpers differ in the outcome they expect: parameters lets a stop_exception escape,
// which GoogleTest reports as a failure, while parameters_stop demands one.
class GlobalParametersTest : public DatabaseTest {
  protected:
    // Reads the input (against the shipped keywords.in), the database and
    // the global parameters; returns what the reader printed.
    std::string parameters(const std::string& input, const std::string* database = nullptr) {
        read_input(input);
        read_shipped_db(database);
        sq3::out::capture cap;
        sq3::read_global_parameters();
        return cap.str();
    }
    std::string parameters_stop(const std::string& input, const std::string* database = nullptr) {
        read_input(input);
        read_shipped_db(database);
        sq3::out::capture cap;
        EXPECT_THROW(sq3::read_global_parameters(), sq3::stop_exception);
        return cap.str();
    }
};

TEST_F(GlobalParametersTest, TemperatureAndSweep) {
    // Without the block: the database's temperature, no sweep.
    EXPECT_EQ(parameters("$warnings warnings = .TRUE. $end_warnings\n"), "");
    EXPECT_EQ(gp::lattice_temp, 300.0);
    EXPECT_FALSE(gp::temperaturesweepl);
    // The output interval is 1 even when no sweep is requested, unlike the step size and step
    // count, which stay 0.
    EXPECT_EQ(gp::temperaturesweepdataout, 1);

    // A sweep given but switched off: its values are not taken.
    reset_all();
    // data-out-every-nth-step is left out and accepted because the sweep is off; BadInputStops
    // shows that it is required once the sweep is on.
    parameters("$global-parameters\n lattice-temperature = 77.0d0\n temperature-sweep-active = No\n"
               " temperature-sweep-step-size = 5.0d0\n temperature-sweep-number-of-steps = 3\n"
               "$end_global-parameters\n");
    EXPECT_EQ(gp::lattice_temp, 77.0);
    EXPECT_FALSE(gp::temperaturesweepl);
    EXPECT_EQ(gp::temperaturesweepstepsize, 0.0);
    EXPECT_EQ(gp::temperaturesweepnumberofsteps, 0);

    // A sweep switched on.
    reset_all();
    // YES in capitals is accepted, as No was above, but yEs is refused in BadInputStops. A
    // negative step size keeps its sign.
    parameters("$global-parameters lattice-temperature = 10.0d0 temperature-sweep-active = YES\n"
               " temperature-sweep-step-size = -2.5d0 temperature-sweep-number-of-steps = 4\n"
               " data-out-every-nth-step = 2 $end_global-parameters\n");
    EXPECT_TRUE(gp::temperaturesweepl);
    EXPECT_EQ(gp::temperaturesweepstepsize, -2.5);
    EXPECT_EQ(gp::temperaturesweepnumberofsteps, 4);
    EXPECT_EQ(gp::temperaturesweepdataout, 2);

    // Equal to the lowest allowed temperature passes.
    reset_all();
    // Together with the 0.5 case in BadInputStops this fixes the limit as inclusive.
    parameters("$global-parameters lattice-temperature = 1.0d0 $end_global-parameters\n");
    EXPECT_EQ(gp::lattice_temp, 1.0);
}

TEST_F(GlobalParametersTest, BadInputStops) {
    struct stop_case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Expected texts are fragments, but their blanks count, since line numbers are padded to a
    // fixed width. For the absent data-out-every-nth-step, the line reported is 2, where the step
    // size and step count stand. The last case stops before the line number, so it does not depend
    // on where the database keeps the limit.
    const std::vector<stop_case> cases = {
        {"flag spelled yEs",
         "$global-parameters\n lattice-temperature = 300.0d0\n temperature-sweep-active = yEs\n"
         "$end_global-parameters\n",
         " Input for this flag should be either 'yes' or 'no'.\n"
         " Line:            3\n"
         " Keyword:  $global-parameters\n"
         " Specifier: temperature-sweep-active\n"},
        {"flag on",
         "$global-parameters lattice-temperature = 300.0d0 temperature-sweep-active = on "
         "$end_global-parameters\n",
         " Input for this flag should be either 'yes' or 'no'.\n"},
        {"sweep without step size",
         "$global-parameters lattice-temperature = 300.0d0 temperature-sweep-active = yes\n"
         "$end_global-parameters\n",
         " Input for this flag is missing. It should be a double value.\n"},
        {"sweep without data-out-every-nth-step",
         "$global-parameters lattice-temperature = 300.0d0 temperature-sweep-active = yes\n"
         " temperature-sweep-step-size = 1.0d0 temperature-sweep-number-of-steps = 2\n"
         "$end_global-parameters\n",
         " Input for this flag is missing. It should be an integer value.\n"
         " Line:            2\n"
         " Keyword:  $global-parameters\n"
         " Specifier: data-out-every-nth-step\n"},
        {"data-out interval 0",
         "$global-parameters lattice-temperature = 300.0d0 temperature-sweep-active = yes\n"
         " temperature-sweep-step-size = 1.0d0 temperature-sweep-number-of-steps = 2\n"
         " data-out-every-nth-step = 0 $end_global-parameters\n",
         " Input for this flag must be an integer of at least 1.\n"
         " Line:            3\n"
         " Keyword:  $global-parameters\n"
         " Specifier: data-out-every-nth-step\n"},
        {"data-out interval -2",
         "$global-parameters lattice-temperature = 300.0d0 temperature-sweep-active = yes\n"
         " temperature-sweep-step-size = 1.0d0 temperature-sweep-number-of-steps = 2\n"
         " data-out-every-nth-step = -2 $end_global-parameters\n",
         " Input for this flag must be an integer of at least 1.\n"},
        {"two entries",
         "$global-parameters lattice-temperature = 300.0d0 lattice-temperature = 200.0d0 "
         "$end_global-parameters\n",
         "!------ ERROR in subroutine read_global_parameters.    -------------------!\n"
         "!-------------------------------------------------------------------------!\n"
         " Entries in input file are not unique!\n"},
        {"too cold", "$global-parameters lattice-temperature = 0.5d0 $end_global-parameters\n",
         "!-------------------------------------------------------------------------!\n"
         " It is too cold in this device to start any work.\n"
         " Lattice temperature must be >= 1.0000000000000000 K\n"
         " Keyword   = $program_restrictions\n"
         " Specifier = lowest-temperature-allowed\n"
         " Frozen entry was found in line no. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A stop can leave values from the failed case in the globals, so each case starts from a
        // reset; the trace names the case in any failure.
        reset_all();
        const std::string out = parameters_stop(c.input);
        EXPECT_TRUE(contains(out, c.expected)) << out;
    }
}

TEST_F(GlobalParametersTest, DatabaseWithoutTemperatureIsRefused) {
    // The shipped db_keys.in requires the block; without that requirement
    // the reader still refuses to run on an unset temperature.
    read_input("$warnings warnings = .TRUE. $end_warnings\n");
    // The input read above has no $global-parameters block either, so neither source can supply a
    // temperature.
    write("db_keys.in", replaced(shipped_data_file("db_keys.in"), "$global-parameters required",
                                 "$global-parameters optional"));
    write("database.in", without_block("database.in", "$global-parameters"));
    {
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("", false);
    }
    sq3::out::capture cap;
    EXPECT_THROW(sq3::read_global_parameters(), sq3::stop_exception);
    // The message must blame the database, not the input file, because the database is the
    // fallback when the input gives no temperature.
    EXPECT_TRUE(contains(cap.str(), " Could not find required entry in database!\n"
                                    " Keyword   = $global-parameters"))
        << cap.str();
}

} // namespace
