// The "$Monte-Carlo" reader: defaults without the block, what each entry
// stores and echoes, and the located stops of wrong or missing values.
#include "MonteCarlo/control_montecarlo.hpp"

#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "sq3_reader_fixture.hpp"

namespace cm = sq3::control_montecarlo;
namespace fs = std::filesystem;

namespace {

// Input with a block of another keyword only, so the reader gets a well-formed file in which
// $Monte-Carlo does not occur. SetUp declares $other and its integer x for this text.
const std::string other = "$other\n x = 1\n$end_other\n";

// The six values every entry must give.
const std::string always = " timestep = 2d0\n"
                           " electric-field-start-value = 2d5 1d0\n"
                           " electric-field-step = 500d0\n"
                           " electric-field-step-factor = 1.5d0\n"
                           " impurity-background-doping-concentration = 1d12\n"
                           " doping-concentration = 1d17\n";

// An entry of a switched-on calculation that passes every check.
const std::string full_on = " destination-directory = MC/\n"
                            " grid-position = 5d0\n"
                            " energy-dispersion = parabolic\n"
                            " charge-carrier-type = Electrons\n"
                            " number-of-simulated-carriers = 200\n"
                            " number-of-timesteps = 30\n"
                            " number-of-electric-field-steps = 1\n"
                            " start-averaging-after-timesteps = 10\n"
                            " execute-averaging-after-timesteps = 2\n";

// Makes one complete entry. The end marker is appended directly, so the body must finish with a
// newline. Results can be joined to give the reader several entries in one input.
std::string block(const std::string& body) {
    return "$Monte-Carlo\n" + body + "$end_Monte-Carlo\n";
}

// Removes the first match only and returns the text unchanged if there is none. The callers pass
// the whole line with its leading blank and its newline: the blank keeps " doping-concentration =
// 1d17" from being sought inside the longer impurity-background specifier, and the newline avoids
// leaving an empty line.
std::string without(std::string text, const std::string& line) {
    const auto p = text.find(line);
    if (p != std::string::npos) text.erase(p, line.size());
    return text;
}

} // namespace

class MonteCarloInputTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$Monte-Carlo", "$Monte-Carlo") +
                                 "$other optional\nx integer optional\n$end_other optional\n");
    }
    // The directory and the dimension are what the expectations below build on: "out/" is put in
    // front of destination-directory, and dimension 1 makes a single grid-position value the right
    // number. The tests with a table of cases call this again before each case, so no case sees
    // values stored by the one before.
    void reset_state() override {
        reset_all();
        sq3::system_specific_module::outputdirc = "out/";
        sq3::module_common_masks::domain_dimension = 1;
    }
    // Wrapped as a static function without arguments so that it can be handed to run and run_stops
    // as the action to carry out on the given input.
    static void read() { sq3::mod_control_montecarlo::get_control_montecarlo(); }
};

TEST_F(MonteCarloInputTest, DeclaresAllSpecifiersWithTransportFirst) {
    const std::string keys = keyword_blocks("$Monte-Carlo", "$Monte-Carlo");
    const auto all = lines(keys);
    // The count covers every line of the generated text, not just specifiers: the first specifier
    // stands at index 1, behind one leading line. Adding or removing a specifier changes this
    // number.
    ASSERT_EQ(all.size(), 39U);
    EXPECT_TRUE(all[1].starts_with("Monte-Carlo-transport "));
}

TEST_F(MonteCarloInputTest, WithoutBlockDefaultsStayAndNothingIsPrinted) {
    // Both values are the opposite of what is expected after the run, so these two checks pass
    // only if the defaults are really assigned and not merely left standing.
    cm::mcchargec = "el";
    cm::lophononscatteringl = false;
    const std::string text = run(other, read);
    EXPECT_TRUE(text.empty()) << text;
    EXPECT_FALSE(cm::montecarlol);
    EXPECT_FALSE(cm::scatteringsimplel);
    EXPECT_EQ(cm::mcchargec, "hl");
    EXPECT_EQ(cm::mcenergydispersionc, "parabolicDisp");
    EXPECT_TRUE(cm::lophononscatteringl && cm::laphononscatteringl && cm::alloyscatteringl &&
                cm::impactionizationscatteringl);
    EXPECT_TRUE(cm::mcgridpositionv.empty());
    EXPECT_EQ(cm::mcdirectoryc, "out/");
    EXPECT_EQ(cm::mcsimulatedcarriers, 10000);
    EXPECT_DOUBLE_EQ(cm::mcelectricfieldstartvaluev[0], 1e5);
    // The directory name is set even without a block, but nothing is created on disk. Only a
    // directory given in a switched-on entry is seen to be made, in the test further down.
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(MonteCarloInputTest, SwitchedOffNeedsOnlyTheSixAlwaysValues) {
    // None of the full_on lines is present, yet the read finishes. The six common values are still
    // demanded and stored; two cases in the table of stops show that leaving one out ends the run
    // even with "no".
    run(block(" Monte-Carlo-transport = no\n" + always), read);
    EXPECT_FALSE(cm::montecarlol);
    EXPECT_DOUBLE_EQ(cm::mctimestep, 2.0);
    EXPECT_DOUBLE_EQ(cm::mcelectricfieldstartvaluev[0], 2e5);
    EXPECT_DOUBLE_EQ(cm::mcelectricfieldstartvaluev[1], 1.0);
    EXPECT_DOUBLE_EQ(cm::mcelectricfieldstepfactor, 1.5);
    EXPECT_DOUBLE_EQ(cm::mcdopingconc, 1e17);
    // The entry gives neither a step count nor a directory, so the count stands at 1 and the
    // directory is the plain output directory.
    EXPECT_EQ(cm::mcnumberoftimesteps, 1);
    EXPECT_EQ(cm::mcdirectoryc, "out/");
}

TEST_F(MonteCarloInputTest, SwitchedOnStoresConvertsAndEchoes) {
    // YES, No and Electrons also show which spellings are taken: all upper case or a capital first
    // letter pass here, while yEs and eLectrons stop in the table of wrong values.
    const std::string text = run(block(" Monte-Carlo-transport = YES\n" + full_on + always +
                                       " LO-phonon-scattering = No\n"
                                       " quantum-well-width = 10d0\n"
                                       " spacer-width = 0d0\n"
                                       " remote-doping-sheet-density = 2d11\n"
                                       " 2DEG-sheet-density = 1d12\n"
                                       " 2DEG-sheet-density-number-of-subbands = 3\n"
                                       " alloy-disorder-scattering-potential = -0.5d0\n"
                                       " mass-density = 5317d0\n"),
                                 read);
    EXPECT_TRUE(cm::montecarlol);
    EXPECT_FALSE(cm::scatteringsimplel);
    EXPECT_EQ(cm::mcdirectoryc, "out/MC/");
    EXPECT_TRUE(fs::is_directory("out/MC"));
    // The position keeps its input number, 5.0, whereas the widths below are converted to metres.
    // The vector has one element because the domain has one dimension.
    EXPECT_EQ(cm::mcgridpositionv, std::vector<double>{5.0});
    EXPECT_EQ(cm::mcenergydispersionc, "parabolicDisp");
    EXPECT_EQ(cm::mcchargec, "el");
    EXPECT_EQ(cm::mcsimulatedcarriers, 200);
    EXPECT_EQ(cm::mcnumberofelectricfieldsteps, 1);
    EXPECT_EQ(cm::mcexeaveragaftertimesteps, 2);
    EXPECT_FALSE(cm::lophononscatteringl);
    EXPECT_TRUE(cm::laphononscatteringl);
    // Lengths go from nm to m: 10 nm * 1e-9 = 1e-8 m.
    EXPECT_DOUBLE_EQ(cm::quantumwellwidth, 1e-8);
    // Zero is a valid spacer width, unlike the well width, for which zero stops the run. Only a
    // negative spacer is refused.
    EXPECT_DOUBLE_EQ(cm::spacerwidth, 0.0);
    // Sheet densities go from 1/cm^2 to 1/m^2, a factor of 1e4: 2e11 becomes 2e15 here, and 1e12
    // becomes 1e16 for the 2DEG.
    EXPECT_DOUBLE_EQ(cm::remotedopingsheetdensity, 2e15);
    // The names ending in l beside optional values record whether the input gave them. The
    // density, the alloy potential and the mass density are in the entry and so true; no sound
    // velocity is given, so its flag stays false.
    EXPECT_TRUE(cm::sheetdensity2degl);
    EXPECT_DOUBLE_EQ(cm::sheetdensity2deg, 1e16);
    EXPECT_EQ(cm::sheetdensity2degnumsubbands, 3);
    EXPECT_TRUE(cm::alloyscatteringpotentiall);
    // A negative potential is accepted and stored in eV as written.
    EXPECT_DOUBLE_EQ(cm::alloyscatteringpotential, -0.5);
    EXPECT_TRUE(cm::massdensityl);
    EXPECT_FALSE(cm::soundvelocityl);

    EXPECT_TRUE(contains(text, "Taking material parameters for mobility calculations at position (x,y,z):"));
    EXPECT_TRUE(has_line(text, " Set via input file:"));
    // The echo shows the input units, not the stored SI values, and uses exponents in multiples of
    // three, so -0.5 eV appears as -500.00000000E-03.
    EXPECT_TRUE(has_line(text, " quantum-well-width             =       10.000000000E+00 [nm]"));
    EXPECT_TRUE(has_line(text, " 2DEG-sheet-density             =        1.000000000E+12 [1/cm^2]"));
    EXPECT_TRUE(has_line(text, " alloy-disorder-scattering-potential =      -500.00000000E-03 [eV]"));
    EXPECT_TRUE(has_line(text, " 2DEG-sheet-density-number-of-subbands =   3"));
    // With both the sheet density and the subband count given, the density takes precedence and
    // the count is reported as ignored. It is nevertheless stored, as the value 3 checked above
    // shows.
    EXPECT_TRUE(has_line(text, " '2DEG-sheet-density' is specified in the input file, thus entry"));
    EXPECT_TRUE(has_line(text, "  2DEG-sheet-density-number-of-subbands =   3"));
    EXPECT_TRUE(has_line(text, "  is ignored."));
}

// No field step is a count the reader takes; a switched-on calculation says
// what it gives.
TEST_F(MonteCarloInputTest, ZeroFieldStepsAreTakenWithANote) {
    const std::string note = " Note: number-of-electric-field-steps = 0: no electric-field step runs and no "
                             "mobility file is written.";
    // The count is stored in all three rows, also when the calculation is off. The note needs both
    // conditions, a switched-on calculation and zero steps, so the second and third rows each
    // remove one of them.
    const struct {
        const char* transport;
        const char* steps;
        int stored;
        bool noted;
    } rows[] = {
        {"yes", "0", 0, true},
        {"yes", "2", 2, false},
        {"no", "0", 0, false},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.transport) + " " + c.steps);
        reset_state();
        const std::string text =
            run(block(" Monte-Carlo-transport = " + std::string(c.transport) + "\n" +
                      replaced(full_on, "number-of-electric-field-steps = 1",
                               "number-of-electric-field-steps = " + std::string(c.steps)) +
                      always),
                read);
        EXPECT_EQ(cm::mcnumberofelectricfieldsteps, c.stored);
        EXPECT_EQ(has_line(text, note), c.noted) << text;
    }
}

// Both blocks are joined into one input and read by a single call, so the state checked is that of
// the second entry, apart from the simple mode carried over from the first.
TEST_F(MonteCarloInputTest, LaterEntriesOverwriteAndSwitchesComeBackOn) {
    // "simple" then "yes": the simple mode stays; a switch left out of the
    // second entry is on again; "kp" takes the 13-character name.
    run(block(" Monte-Carlo-transport = simple\n" + full_on + always + " alloy-scattering = no\n") +
            block(" Monte-Carlo-transport = yes\n" +
                  replaced(full_on, "energy-dispersion = parabolic", "energy-dispersion = KP") + always),
        read);
    EXPECT_TRUE(cm::montecarlol);
    EXPECT_TRUE(cm::scatteringsimplel);
    EXPECT_TRUE(cm::alloyscatteringl);
    EXPECT_EQ(cm::mcenergydispersionc, "kp_Dispersion");
}

// Each case alters one thing in an otherwise valid entry, so the stop can be traced to that
// specifier. The texts must name the keyword, the specifier and a line as well as the reason.
TEST_F(MonteCarloInputTest, WrongOrMissingValuesStopNamingThePlace) {
    // The name only labels a failure. The specifier is the one the stop must report, and every
    // fragment in expected has to occur somewhere in the output, in any order.
    struct wrong {
        std::string name, input, specifier;
        std::vector<std::string> expected;
    };
    const std::string on = " Monte-Carlo-transport = yes\n";
    // Some cases mark the edge of a range: -1 field steps stop although 0 is taken, and 1000001
    // time steps exceed the upper limit. The message "must be positive" is also used where zero is
    // allowed, as for the field steps and the spacer width.
    const std::vector<wrong> cases = {
        {"zero timestep",
         block(on + full_on + replaced(always, "timestep = 2d0", "timestep = 0d0")),
         "timestep",
         {"Error detected in SUBROUTINE get_control_MonteCarlo.", "Expected double value must be positive.",
          "I found: "}},
        {"three field values",
         block(on + full_on + replaced(always, "start-value = 2d5 1d0", "start-value = 1d0 2d0 3d0")),
         "electric-field-start-value",
         {"Expected size of double array: 2", "which has a SIZE of: ", "Exactly two entries are expected."}},
        {"two positions in 1D",
         block(on + replaced(full_on, "grid-position = 5d0", "grid-position = 1d0 2d0") + always),
         "grid-position",
         {"Error get_control_MonteCarlo: SIZE(xdarval) /= domain_dimension",
          "domain_dimension = ", "SIZE(xdarval)    = ", "     xdarval     = "}},
        {"switch in mixed case",
         block(on + full_on + always + " plasmon-scattering = yEs\n"),
         "plasmon-scattering",
         {"Input for this flag should be either 'yes' or 'no'."}},
        {"transport in mixed case",
         block(" Monte-Carlo-transport = yEs\n" + full_on + always),
         "Monte-Carlo-transport",
         {"Input for this flag should be either 'yes' or 'no'."}},
        {"directory missing",
         block(on + without(full_on, " destination-directory = MC/\n") + always),
         "destination-directory",
         {"Input for this flag is missing."}},
        {"carriers missing",
         block(on + without(full_on, " number-of-simulated-carriers = 200\n") + always),
         "number-of-simulated-carriers",
         {"Input for this flag is missing. It should be an integer value."}},
        {"zero time steps",
         block(on + replaced(full_on, "number-of-timesteps = 30", "number-of-timesteps = 0") + always),
         "number-of-timesteps",
         {"Expected integer number must be positive.", "I found: "}},
        {"negative field steps",
         block(
             on +
             replaced(full_on, "number-of-electric-field-steps = 1", "number-of-electric-field-steps = -1") +
             always),
         "number-of-electric-field-steps",
         {"Expected integer number must be positive.", "I found: "}},
        {"too many time steps",
         block(on + replaced(full_on, "number-of-timesteps = 30", "number-of-timesteps = 1000001") + always),
         "number-of-timesteps",
         {"Expected integer number must not be above ", "I found: "}},
        {"unknown dispersion",
         block(on + replaced(full_on, "dispersion = parabolic", "dispersion = Kp-full") + always),
         "energy-dispersion",
         {"Input for this flag should be either 'kp' or 'parabolic'."}},
        {"unknown carrier",
         block(on + replaced(full_on, "= Electrons", "= eLectrons") + always),
         "charge-carrier-type",
         {"Input for this flag should be either 'electrons' or 'holes'."}},
        {"always value missing even when off",
         block(" Monte-Carlo-transport = no\n" + without(always, " doping-concentration = 1d17\n")),
         "doping-concentration",
         {"Input for this flag should be a double value."}},
        {"field missing even when off",
         block(" Monte-Carlo-transport = no\n" + without(always, " electric-field-start-value = 2d5 1d0\n")),
         "electric-field-start-value",
         {"Input for this flag should be a double array of size '2'."}},
        {"zero well width",
         block(on + full_on + always + " quantum-well-width = 0d0\n"),
         "quantum-well-width",
         {"Expected double value must be positive."}},
        {"negative spacer",
         block(on + full_on + always + " spacer-width = -1d0\n"),
         "spacer-width",
         {"Expected double value must be positive."}},
        {"zero subband count",
         block(on + full_on + always + " 2DEG-sheet-density-number-of-subbands = 0\n"),
         "2DEG-sheet-density-number-of-subbands",
         {"Expected integer number must be positive."}},
    };
    for (const wrong& c : cases) {
        SCOPED_TRACE(c.name);
        reset_state();
        const std::string text = run_stops(c.input, read);
        // The stops print the keyword with two or three blanks after the colon, depending on the
        // message, so either layout passes.
        EXPECT_TRUE(contains(text, "Keyword:  $Monte-Carlo") || contains(text, "Keyword:   $Monte-Carlo"))
            << text;
        // The label in front ties the match to the start of the name, so a stop at
        // impurity-background-doping-concentration would not pass for doping-concentration. A
        // longer name with the same beginning would still match.
        EXPECT_TRUE(contains(text, "Specifier: " + c.specifier)) << text;
        // Only the presence of the label is checked, not the line number behind it.
        EXPECT_TRUE(contains(text, "Line: ")) << text;
        for (const std::string& e : c.expected)
            EXPECT_TRUE(contains(text, e)) << e << "\n" << text;
    }
}
