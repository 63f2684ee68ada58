// The readers of the tight-binding settings with the shipped keyword
// definitions: "$cinchel" (the integrated program and its converters) and
// "$tight-binding" (the atomistic engine), their defaults, stored forms and
// located stops.
#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>
#include <vector>

namespace {

namespace cc = sq3::mod_cinchel_control;

// Both definitions go into one text, so either reader also accepts an input that holds only the
// other reader's section. The tests for an absent section rely on this.
std::string both_blocks() {
    return keyword_blocks("$cinchel", "$cinchel") + "\n" + keyword_blocks("$tight-binding", "$tight-binding");
}
// A complete entry; each pair of `edits` replaces a text of it.
std::string entry(const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    // Each specifier stands on its own line with a leading blank and a closing newline. An edit
    // has to quote its text with exactly these blanks and newlines, and an edit that removes a
    // specifier has to take the whole line including its newline.
    std::string s = "$tight-binding\n"
                    " tight-binding-on = yes\n input-directory = tb/\n input-parse = parse.in\n"
                    " CINCHEL-state-filename = states.in\n supercell-start = 1d0 1d0 1d0\n"
                    " supercell-end = 2d0 3d0 4d0\n saturated-bond-length-factor = 0.5d0\n"
                    " saturated-onsite-energy-H = 10d0\n periodic-boundaries = yesyes\n"
                    " k-vector-filename = k.in\n xmol-basis-filename = x.xyz\n strain-directory = s/\n"
                    " basis-coord-filename = c.dat\n basis-strain-filename = b.dat\n"
                    " potential-filename = p.dat\n sparse-matrix-format = csr\n"
                    " sparse-matrix-index-filename = i.dat\n sparse-matrix-values-filename = v.dat\n"
                    " diagonalization-method = lanczos\n eigenvalues-filename = ev.dat\n"
                    " conduction-guess = 1.5d0 2d0\n valence-guess = -0.5d0 0d0\n"
                    " guess-energy-value = 0.5d0 1d0\n eigenstates-filename = es.dat\n"
                    "$end_tight-binding\n";
    // The pairs are applied in order to the text as edited so far, so a later pair can also match
    // what an earlier one put in.
    for (const auto& [from, to] : edits)
        s = replaced(s, from, to);
    return s;
}
// For the tight-binding reader this is an input without its own section. It carries only what a
// switched-off `$cinchel` entry has to contain.
const std::string no_tight_binding =
    "$cinchel calculate-tight-binding-cinchel = no k-vectors-sample-type = band $end_cinchel\n";
namespace ct = sq3::control_tight_binding;

// Tests of the `$cinchel` reader. The reader returns nothing and leaves its results in the globals
// of `cc`, so a test that reads several inputs has to reset them between the runs.
class CinchelSettings : public sq3_reader_fixture {
  protected:
    // GoogleTest calls only the most derived SetUp, so the base version has to be called here by
    // hand or its preparation would be lost.
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", both_blocks());
    }
    static void reader() { sq3::mod_get_control_cinchel::get_control_cinchel(); }
    // A "$cinchel" entry switched on, with the required values and `extra`.
    static std::string on(const std::string& extra = "") {
        // `extra` is put directly before the closing tag. It therefore has to consist of whole
        // lines, each with a leading blank and a final newline, or its last value would run into
        // `$end_cinchel`.
        return "$cinchel\n calculate-tight-binding-cinchel = yes\n k-vectors-sample-type = band\n"
               " filename-material-parameters = mat.in\n filename-distance-parameters = dist.in\n"
               " filename-states = states.in\n k-vector = 0.1d0 0d0 0d0\n" +
               extra + "$end_cinchel\n";
    }
};

// The input holds a `$tight-binding` section only. Option 0 and power 0.0 differ from the 1 and
// 2.0 that a switched-on section gets by default, so those defaults come from reading a section
// and not from the initial state. The file name and the 500 k points are there even without one.
TEST_F(CinchelSettings, WithoutTheSectionNothingIsSwitchedOnOrPrinted) {
    EXPECT_EQ(run(entry(), reader), "");
    EXPECT_FALSE(cc::cinchell);
    EXPECT_EQ(cc::cinchelmethodc, "");
    EXPECT_EQ(cc::tightbindingdirectoryc, "");
    EXPECT_FALSE(cc::call_cinchell || cc::call_rashba2cinchell);
    EXPECT_EQ(cc::cincheloption, 0);
    EXPECT_EQ(cc::powerofdistancedependence, 0.0);
    EXPECT_EQ(cc::filenamecinchelc, "cinchel.in");
    EXPECT_EQ(cc::number_of_k_points, 500);
}

// The entry names no method and gets the combined one, which sets both call flags: first the
// converter, then the program.
TEST_F(CinchelSettings, DefaultsOfARunAndTheirLines) {
    const std::string out = run(on(), reader);
    EXPECT_TRUE(cc::cinchell);
    EXPECT_EQ(cc::cinchelmethodc, "rashba2cinchel-cinchel");
    EXPECT_TRUE(cc::call_rashba2cinchell && cc::call_cinchell);
    EXPECT_EQ(cc::tightbindingmodelc, "Scholz");
    EXPECT_EQ(cc::k_vectors_sampletypec, "band");
    EXPECT_EQ(cc::filenamestatesc, "states.in");
    EXPECT_EQ(cc::outputhamiltonianc, "none");
    EXPECT_EQ(cc::calculate_k_derivativesc, "none");
    EXPECT_EQ(cc::cincheloption, 1);
    EXPECT_EQ(cc::powerofdistancedependence, 2.0);
    // The comparison is exact, so the Fortran form `0.1d0` has to be read as the same double as
    // the literal 0.1.
    EXPECT_EQ(cc::k_vectorv, (std::array<double, 3>{0.1, 0.0, 0.0}));
    for (const char* line : {" output-Hamiltonian = none: Hamiltonian matrix is not written to file.",
                             " calculate-k-derivatives = none: Do not calculate k-derivatives of H(k).",
                             " cinchel-option = eigenvalues-only: Calculate only eigenvalues."})
        EXPECT_TRUE(has_line(out, line)) << out;
    // Only the label and the end of the line are checked from here on. The printed number between
    // them is left open, so its format can change without breaking this test.
    EXPECT_TRUE(contains(out, " cinchel: k-vector            = ")) << out;
    EXPECT_TRUE(contains(out, " [2pi/a]\n")) << out;
    EXPECT_TRUE(contains(out, "cinchel: power-of-distance-dependence  = ")) << out;
    EXPECT_TRUE(contains(out, " (default)\n")) << out;
    EXPECT_TRUE(contains(out, " [eV] (default)\n")) << out;
}

TEST_F(CinchelSettings, StoredFormsOfTheChoices) {
    struct row {
        std::string extra;
        std::string hamiltonian, derivatives;
        int option;
        bool convert, program;
    };
    // Several inputs share one stored form: `yes` is kept as `full` for the Hamiltonian and as
    // `all` for the derivatives, `no` as `none`. The option becomes a number, here 0, 1 and 3; the
    // first row gives no option and gets 1. The method only shows in the two flags: `cinchel` runs
    // the program alone, `rashba2cinchel` the conversion alone, and without a method both run.
    const row rows[] = {
        {" output-Hamiltonian = yes\n calculate-k-derivatives = yes\n", "full", "all", 1, true, true},
        {" output-Hamiltonian = lower\n calculate-k-derivatives = first\n cinchel-option = no-eigenvalues\n"
         " cinchel-method = cinchel\n",
         "lower", "first", 0, false, true},
        {" output-Hamiltonian = no\n calculate-k-derivatives = second\n"
         " cinchel-option = eigenvectors-and-g-factor\n cinchel-method = rashba2cinchel\n",
         "none", "second", 3, true, false},
    };
    for (const row& r : rows) {
        // The settings are globals, so without a reset a row could pass on values left by the row
        // before it.
        reset_all();
        run(on(r.extra), reader);
        EXPECT_EQ(cc::outputhamiltonianc, r.hamiltonian) << r.extra;
        EXPECT_EQ(cc::calculate_k_derivativesc, r.derivatives) << r.extra;
        EXPECT_EQ(cc::cincheloption, r.option) << r.extra;
        EXPECT_EQ(cc::call_rashba2cinchell, r.convert) << r.extra;
        EXPECT_EQ(cc::call_cinchell, r.program) << r.extra;
    }
}

TEST_F(CinchelSettings, SwitchedOffTheRunNeedsOnlyTheSampleType) {
    // No file names and no k-vector are given, which would stop a switched-on entry. The power
    // stays 0.0 instead of becoming 2.0, so the run's own defaults are not stored either, and none
    // of the `cinchel: ` lines is printed.
    const std::string out = run(
        "$cinchel calculate-tight-binding-cinchel = no k-vectors-sample-type = band $end_cinchel\n", reader);
    EXPECT_FALSE(cc::cinchell);
    EXPECT_EQ(cc::powerofdistancedependence, 0.0);
    EXPECT_EQ(cc::potentialenergyleft, 0.0);
    EXPECT_FALSE(contains(out, "cinchel: ")) << out;
}

TEST_F(CinchelSettings, ALaterOccurrenceOverwritesWithItsOwnDefaults) {
    // One input holds two sections, read one after the other into the same globals. The fields
    // then fall into two groups: the model, the sample type and the states file name are set again
    // by the second section even where it is silent, while the band number, the power and the
    // lattice flag keep what the first one stored.
    run(on(" tight-binding-model = Sarma\n number-of-band-for-psi = 7\n power-of-distance-dependence = 3d0\n"
           " calculate-only-lattice-geometry = yes\n output-Hamiltonian = yes\n") +
            "$cinchel calculate-tight-binding-cinchel = no k-vectors-sample-type = bulk $end_cinchel\n",
        reader);
    EXPECT_EQ(cc::tightbindingmodelc, "Scholz"); // the second occurrence's default
    EXPECT_EQ(cc::k_vectors_sampletypec, "bulk");
    EXPECT_EQ(cc::filenamestatesc, "");
    EXPECT_EQ(cc::numberofbandforpsi, 7);          // not set by the second
    EXPECT_EQ(cc::powerofdistancedependence, 3.0); // switched off: kept
    EXPECT_FALSE(cc::cinchell);
    EXPECT_TRUE(cc::calculateonlylatticel);
    // `full` is itself an accepted input, so deciding a second time on the stored text leaves it
    // as it is. The default `none` does not come back.
    EXPECT_EQ(cc::outputhamiltonianc, "full"); // decided again from its stored form
}

TEST_F(CinchelSettings, BadInputStopsLocated) {
    struct row {
        std::string input;
        std::vector<std::string> lines; // in this order, each a whole line
        std::string specifier;
    };
    const std::string no_sample = "$cinchel calculate-tight-binding-cinchel = no $end_cinchel\n";
    // Each row spoils a single specifier of an otherwise valid entry, so the stop can be traced to
    // it. Choices are matched with their case: `scholz` is refused although `Scholz` is the
    // default. A yes/no flag does not take `true`. A missing k-vector and one with two numbers
    // give different messages.
    const row rows[] = {
        {no_sample,
         {"Input for this flag must be specified (no default value implemented so far)."},
         "k-vectors-sample-type"},
        {on(" tight-binding-model = scholz\n"),
         {"Error get_control_cinchel: Tight-binding model not known.",
          "Tight-binding models that are supported so far are: 'Scholz', 'Sarma'", "You specified: scholz"},
         "tight-binding-model"},
        {on(" cinchel-method = run\n"), {"Input for this flag ill-defined."}, "cinchel-method"},
        {on(" calculate-eigenvectors = true\n"),
         {"Input for this flag should be either 'yes' or 'no'."},
         "calculate-eigenvectors"},
        {on(" output-Hamiltonian = upper\n"),
         {"Input for this flag should be either 'full', 'lower' or 'none'."},
         "output-Hamiltonian"},
        {on(" cinchel-option = all\n"),
         {"Input for this flag should be either 'no-eigenvalues', 'eigenvalues-only',",
          "'eigenvectors-and-density' or 'eigenvectors-and-g-factor'."},
         "cinchel-option"},
        {replaced(on(), " filename-states = states.in\n", ""),
         {"Input for this flag is missing. It should be a character string."},
         "filename-states"},
        {replaced(on(), " k-vector = 0.1d0 0d0 0d0\n", ""),
         {"Input for this flag is missing. It should be a double array of size 3."},
         "k-vector"},
        {replaced(on(), "0.1d0 0d0 0d0", "0.1d0 0d0"),
         {"Input for this flag must be a double array of size 3."},
         "k-vector"},
    };
    for (const row& r : rows) {
        reset_all();
        const std::string out = run_stops(r.input, reader);
        // `at` carries the position of the last match into the next search, so the message lines
        // have to appear in the listed order. After a miss it is npos, and the remaining lines of
        // that row are reported as missing too.
        std::size_t at = 0;
        for (const std::string& l : r.lines) {
            at = out.find(" " + l + "\n", at);
            EXPECT_NE(at, std::string::npos) << l << "\n" << out;
        }
        EXPECT_TRUE(contains(out, " Keyword:  $cinchel\n")) << out;
        EXPECT_TRUE(contains(out, " Specifier: " + r.specifier + "\n")) << out;
        EXPECT_TRUE(contains(out, " Line: ")) << out;
    }
    reset_all();
    const std::string out = run_stops(on(" cinchel-method = run\n"), reader);
    // The refused value is reported padded with blanks, so the blanks at the end of this text are
    // part of what is expected.
    EXPECT_TRUE(has_line(out, "CinchelMethodC = run                           ")) << out;
    reset_all();
    const std::string two = run_stops(replaced(on(), "0.1d0 0d0 0d0", "0.1d0 0d0"), reader);
    // The report ends with the size given.
    const std::string last = two.substr(two.rfind(" your size:  "));
    // The label ` your size:  ` has 13 characters, so the search starts right behind it and skips
    // the blanks before the number. The first other character has to be the last but one, which
    // leaves room for one digit and the newline: the 2 of the two numbers given. If the label were
    // not there, substr would throw and fail the test.
    EXPECT_EQ(last.find_first_not_of(' ', 13), last.size() - 2) << two;
    EXPECT_EQ(last.substr(last.size() - 2), "2\n") << two;
}

TEST_F(CinchelSettings, ATextLongerThanItsFieldStopsInsteadOfBeingCut) {
    // The 31 letters are no valid choice either, yet the expected message is the one about the
    // length. The length has to be checked before the text is compared with the choices.
    const std::string out = run_stops(on(" cinchel-option = " + std::string(31, 'e') + "\n"), reader);
    EXPECT_TRUE(contains(out, "Input too long: value in file test.in")) << out;
    EXPECT_TRUE(contains(out, "specifier   = cinchel-option")) << out;
}

// Tests of the `$tight-binding` reader, whose results are left in the globals of `ct`. Its lengths
// depend on a scale set outside the reader, so the reset here does more than the one for
// `$cinchel`.
class TightBindingSettings : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", both_blocks());
    }
    void reset_state() override {
        reset_all();
        // The scale is set after the general reset, so it holds whatever that reset leaves in it.
        // The supercell lengths expected below are based on it.
        sq3::mod_input_scaling::l0 = 1e-9;
    }
    static void reader() { sq3::mod_control_tight_binding::get_control_tight_binding(); }
};

TEST_F(TightBindingSettings, WithoutTheSectionTheDefaultsHold) {
    // The input has a `$cinchel` section only. The defaults are in place although the engine is
    // switched off, and the reader prints nothing.
    EXPECT_EQ(run(no_tight_binding, reader), "");
    EXPECT_FALSE(ct::tight_binding_onl);
    EXPECT_EQ(ct::diagonalization_methodc, "davidson");
    EXPECT_EQ(ct::xmol_basis_filenamec, "xmol.xyz");
    EXPECT_EQ(ct::number_of_alloy_loops, 5);
    EXPECT_EQ(ct::max_no_of_iterations, 100000);
    EXPECT_EQ(ct::nearest_distance_accuracy, 20.0);
    EXPECT_TRUE(ct::floating_distancel && ct::relativisticl);
    EXPECT_EQ(ct::guess_energy_value, std::complex<double>(0.7, 0.0));
}

TEST_F(TightBindingSettings, AnEntryIsStoredInItsForms) {
    EXPECT_EQ(run(entry(), reader), "");
    EXPECT_TRUE(ct::tight_binding_onl);
    // 1 nm is 10 Angstrom.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ct::supercell_start[i], 10.0, 1e-12);
        // The ends 2, 3 and 4 nm are stored as 20, 30 and 40, which is 10 * (i + 2) for i = 0, 1,
        // 2. The small tolerance allows for rounding in the conversion.
        EXPECT_NEAR(ct::supercell_end[i], 10.0 * (i + 2), 1e-12);
    }
    // The entry says `yesyes`, which is accepted and stored as `yes`. The `relativistic` flag is
    // stricter and stops on anything but `yes` or `no`.
    EXPECT_EQ(ct::periodic_boundariesc, "yes");
    EXPECT_EQ(ct::diagonalization_methodc, "lanczos");
    EXPECT_EQ(ct::conduction_guess, (std::array<double, 2>{1.5, 2.0}));
    EXPECT_EQ(ct::valence_guess, (std::array<double, 2>{-0.5, 0.0}));
    // Two numbers are given, 0.5 and 1, but only the first is stored, as the real part. The second
    // does not become the imaginary part.
    EXPECT_EQ(ct::guess_energy_value, std::complex<double>(0.5, 0.0));
    EXPECT_EQ(ct::saturated_onsite_energy_h, 10.0);
}

TEST_F(TightBindingSettings, BoundaryValuesAreAccepted) {
    // Zero passes for the neighbour order, both output levels, the tolerance and the result
    // format. The last edit quotes the start of the following line as well, which ties it to the
    // `yes` of `tight-binding-on`. Although that switches the engine off, the other values are
    // still read and stored.
    run(entry({{" input-parse = parse.in\n", " input-parse = parse.in\n nearest-neighbors-order = 0\n"
                                             " screen-output = 0\n basis-output = 0\n"},
               {" eigenvalues-filename", " tolerance = 0d0\n result-format = 0\n eigenvalues-filename"},
               {"= yes\n input-directory", "= no\n input-directory"}}),
        reader);
    EXPECT_FALSE(ct::tight_binding_onl);
    EXPECT_EQ(ct::nearest_neighbors_order, 0);
    EXPECT_EQ(ct::diagonalization_tolerance, 0.0);
}

TEST_F(TightBindingSettings, BadInputStopsLocated) {
    struct row {
        std::string input;
        std::string message; // empty: no message line before the place
        std::string specifier;
    };
    // The same message serves two different limits: the neighbour order is refused from -1
    // downwards and may be 0, while the alloy loops, the eigenvalues and the iterations already
    // stop at 0.
    const std::string positive_integer = "Input for this flag should be a positive integer number.";
    // Every row changes one place of the complete entry. The supercell corners are tried with one
    // number too few and one too many, since both have to stop. Some messages speak of a positive
    // number where the fault is a missing or too short array, as for the two guesses, so the
    // specifier tells more than the message.
    const row rows[] = {
        {entry({{"1d0 1d0 1d0", "1d0 1d0"}}),
         "Input for this flag should be a real number array (dimension=3).", "supercell-start"},
        {entry({{"2d0 3d0 4d0", "2d0 3d0 4d0 5d0"}}),
         "Input for this flag should be a real number array (dimension=3).", "supercell-end"},
        {entry({{"tight-binding-on = yes", "tight-binding-on = true"}}),
         "Input for this flag should be either 'yes', or 'no'", "tight-binding-on"},
        {entry({{" input-parse = parse.in\n", " input-parse = parse.in\n relativistic = y\n"}}),
         "Input for this flag should be either 'yes', or 'no'", "relativistic"},
        {entry({{" input-parse = parse.in\n", " input-parse = parse.in\n nearest-neighbors-order = -1\n"}}),
         positive_integer, "nearest-neighbors-order"},
        {entry({{" input-parse = parse.in\n", " input-parse = parse.in\n number-of-alloy-loops = 0\n"}}),
         positive_integer, "number-of-alloy-loops"},
        {entry({{" eigenvalues-filename", " number-of-eigenvalues = 0\n eigenvalues-filename"}}),
         positive_integer, "number-of-eigenvalues"},
        {entry({{" eigenvalues-filename", " maximum-number-of-iterations = 0\n eigenvalues-filename"}}),
         positive_integer, "maximum-number-of-iterations"},
        {entry({{" eigenvalues-filename", " tolerance = -1d-6\n eigenvalues-filename"}}),
         "Input for this flag should be a positive real number.", "tolerance"},
        {entry({{" input-parse = parse.in\n", " input-parse = parse.in\n screen-output = -1\n"}}),
         "Input for this flag should be an integer number >= 0.", "screen-output"},
        {entry({{" input-parse = parse.in\n", ""}}), "", "input-parse"},
        // An unknown method would later solve nothing and leave the band
        // edges unset.
        {entry({{"= lanczos", "= jacobi"}}), "Input for this flag should be either 'davidson' or 'lanczos'.",
         "diagonalization-method"},
        // The band-edge search uses two values of each guess.
        {entry({{"1.5d0 2d0", "1.5d0"}}), "Input for this flag should be a positive real number.",
         "conduction-guess"},
        {entry({{" valence-guess = -0.5d0 0d0\n", ""}}),
         "Input for this flag should be a positive real number.", "valence-guess"},
        {entry({{" guess-energy-value = 0.5d0 1d0\n", ""}}), "Input for this flag should be a double array.",
         "guess-energy-value"},
    };
    for (const row& r : rows) {
        // The full reset of this fixture is needed here and not just `reset_all`, because it also
        // sets the length scale again for each row.
        reset_state();
        const std::string out = run_stops(r.input, reader);
        std::string place = " Keyword:$tight-binding";
        // The report pads the names to 89 characters. ` Keyword:` takes 9 characters and `
        // Specifier:` 11, so the expected lines are 98 and 100 long; `tolerance`, for example, is
        // followed by 80 blanks.
        place.resize(9 + 89, ' ');
        std::string specifier = " Specifier:" + r.specifier;
        specifier.resize(11 + 89, ' ');
        const std::size_t line = out.find(" Line:");
        // Without this line in the report the cut below would have no end, so the test ends here
        // and the remaining rows are not tried.
        ASSERT_NE(line, std::string::npos) << r.specifier << "\n" << out;
        if (!r.message.empty()) {
            // Everything before ` Line:` has to be the message and nothing else. This also fixes
            // the order of the report: the keyword and the specifier come after the line.
            EXPECT_EQ(out.substr(0, line), " " + r.message + "\n") << out;
        }
        EXPECT_TRUE(has_line(out, place)) << r.specifier << "\n" << out;
        EXPECT_TRUE(has_line(out, specifier)) << out;
    }
}

TEST_F(TightBindingSettings, AMissingPassivationValueStopsThroughTheErrorRoutine) {
    // This stop has another layout, without a message on the value and without the line of the
    // input. The whole output is compared, so any text printed before it would fail the test too.
    const std::string out = run_stops(entry({{" saturated-bond-length-factor = 0.5d0\n", ""}}), reader);
    EXPECT_EQ(out, " ERROR detected in SUBROUTINE get_control_tight_binding.\n"
                   " Keyword   : $tight-binding\n"
                   " Specifier : saturated-bond-length-factor\n"
                   " Maybe something went wrong\n");
}

TEST_F(TightBindingSettings, ATextLongerThan89CharactersStopsLocated) {
    // 90 characters are one more than the field holds, the shortest text that has to stop.
    const std::string out = run_stops(entry({{"= parse.in", "= " + std::string(90, 'p')}}), reader);
    EXPECT_TRUE(contains(out, "Input too long: value in file test.in")) << out;
    EXPECT_TRUE(contains(out, "specifier   = input-parse")) << out;
}

} // namespace
