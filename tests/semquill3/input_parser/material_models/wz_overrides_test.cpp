// The input's overrides of the wurtzite records: which records an entry of
// "$binary-wz-default" or "$ternary-wz-default" changes and how (the
// spontaneous polarization after the minima), the end binaries of a ternary
// loaded anew from the database and overridden in two passes, and the
// reports of both readers where they differ from the zincblende twins: their
// frames, the lists reported under 8 and 18 and under 701 to 713, the texts of
// the parameter sets, the database fill's numbers and the numbers without a
// report.
#include "override_fixture.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace override_tests;

namespace {

class WzOverrides : public override_fixture<sq3::type_binary_wz_dflt> {};

const std::vector<material> alloy = {{4, "Al(x)Ga(1-x)N"}};

const std::string known = " known as a default type. In case you've simply forgotten to specify";
const std::string correct = " a number, correct the input file.";
const std::string default_type = " with the default type you've chosen. To specify a different number";

// `n` values "v".
std::string values(int n, const std::string& v = "0d0") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " " + v;
    return s;
}

// The lines of `entry` with `from` replaced by `to` (which must be there).
std::string changed(const std::string& entry, const std::string& from, const std::string& to) {
    const std::string r = replaced(entry, from, to);
    EXPECT_NE(r, entry) << from;
    return r;
}

} // namespace

// An entry changes the fields it gives, in place, and nothing else; the
// spontaneous polarization is read after the minima.
TEST_F(WzOverrides, AnEntryChangesWhatItGivesAndNothingElse) {
    struct row {
        std::string entry;
        void (*expected)(sq3::type_binary_wz_dflt&);
    };
    const std::vector<row> rows = {
        {" pyro-polarization = 0d0 0d0 -0.029d0\n",
         [](sq3::type_binary_wz_dflt& b) { b.pyro_polarization[2] = -0.029; }},
        {" LO-phonon-energy = 0.09d0\n static-dielectric-constants = 9d0 9d0 10d0\n",
         [](sq3::type_binary_wz_dflt& b) {
             b.lo_phonon_energy_value = 0.09;
             b.static_dielectric_constants = {9, 9, 10};
         }},
        {" 6x6kp-parameters =" + values(9, "1d0") + "\n",
         [](sq3::type_binary_wz_dflt& b) { b.kp6x6_parameters.assign(9, 1.0); }},
        {" number-of-minima-of-vband = 1 1 1\n valence-band-minima = 0d0 0d0 1d0" + values(6) +
             "\n pyro-polarization = 1d0 2d0 3d0\n",
         [](sq3::type_binary_wz_dflt& b) {
             b.valence_band_minima[0].valleys[0].k_vector = {0, 0, 1};
             b.pyro_polarization = {1, 2, 3};
         }},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.entry);
        reset_state();
        sq3::type_binary_wz_dflt expected = database_record("GaN");
        c.expected(expected);
        const auto r = apply(binary_entry("GaN", c.entry), {{3, "GaN"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(dump(mm::binary_wz_dflt.at(0)), dump(expected));
    }
}

// Which records an entry reaches: the GaN materials its list names (all
// without a list, none with an empty one) and, in the alloy of material 1,
// its GaN end binary as the list names the alloy; of two entries of a type
// only the first is read.
TEST_F(WzOverrides, TheFirstEntryOfATypeAndItsMaterialList) {
    struct row {
        std::string input;
        double end_binary, gan_2, gan_3; // spontaneous polarization, z component
        double aln = -0.09;              // of the alloy's binary(x)
    };
    const std::string pyro = " pyro-polarization = 0d0 0d0 -0.029d0\n";
    const std::string second =
        binary_entry("GaN", " apply-to-material-numbers = 3\n pyro-polarization = 0d0 0d0 1d0\n");
    const std::vector<row> rows = {
        {binary_entry("GaN", pyro), -0.029, -0.029, -0.029},
        {binary_entry("GaN", " apply-to-material-numbers = 2\n" + pyro), -0.034, -0.029, -0.034},
        {binary_entry("GaN", " apply-to-material-numbers = 1 3\n" + pyro), -0.029, -0.034, -0.029},
        {binary_entry("GaN", " apply-to-material-numbers =\n" + pyro), -0.034, -0.034, -0.034},
        {binary_entry("GaN", " apply-to-material-numbers = 2\n" + pyro) + second, -0.034, -0.029, -0.034},
        {binary_entry("AlN", pyro), -0.034, -0.034, -0.034, -0.029},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.input);
        reset_state();
        const auto r = apply(c.input, {{4, "Al(x)Ga(1-x)N"}, {3, "GaN"}, {3, "GaN"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_DOUBLE_EQ(mm::ternary_wz_dflt.at(0).binary_1mx.pyro_polarization.at(2), c.end_binary);
        EXPECT_DOUBLE_EQ(mm::binary_wz_dflt.at(0).pyro_polarization.at(2), c.gan_2);
        EXPECT_DOUBLE_EQ(mm::binary_wz_dflt.at(1).pyro_polarization.at(2), c.gan_3);
        EXPECT_DOUBLE_EQ(mm::ternary_wz_dflt.at(0).binary_x.pyro_polarization.at(2), c.aln);
    }
}

// A type the database does not know: an entry that gives every value builds
// the record, each list with the count given within its fixed counts; the
// first value it lacks stops the run with report 9, after the values before
// it were stored.
TEST_F(WzOverrides, ATypeTheDatabaseLacksIsDescribedInFull) {
    const std::string whole = replaced(database_entry(" binary-type = GaN\n"), "GaN", "MyGaN");
    const auto input = [](const std::string& entry) {
        return "$binary-wz-default\n" + entry + "$end_binary-wz-default\n";
    };
    auto r = apply(input(whole), {{3, "MyGaN"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(dump(mm::binary_wz_dflt.at(0)), dump(database_record("GaN")));
    EXPECT_TRUE(mm::binary_wz_dflt.at(0).filled);

    struct row {
        std::string from, to;
        int number;
        std::string last;   // the last line of the report
        bool minima_stored; // the rows before the missing one were written
    };
    const std::vector<row> rows = {
        {"  valence-bands = 3", "  !", 9, L(" specifier : valence-bands"), false},
        {"  pyro-polarization = ", "  !", 9, L(" specifier : pyro-polarization"), true},
        {"  varshni-parameters = 0.000909d0", "  varshni-parameters =", 29,
         L("Number of parameters expected = 6"), false},
        {"-3.4d0 -4.9d0 0.01d0", "-3.4d0 -4.9d0", 26, L("Number of parameters expected = ") + I(9), false},
        {"0.3735419765d0 0.09537029852d0", "0.3735419765d0", 27,
         L("Number of parameters expected = ") + I(13), false},
        {"-4.1d0 -4d0 -5.5d0", "-4.1d0 -4d0", 28, L("Number of parameters expected = ") + I(6), false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.from);
        reset_state();
        r = apply(input(changed(whole, c.from, c.to)), {{3, "MyGaN"}});
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        const auto lines = report(r);
        ASSERT_GE(lines.size(), 6u) << r.out;
        EXPECT_EQ(lines[3],
                  L("!------ ERROR NUMBER ierr = ") + I(c.number) + "  --------------------------!");
        EXPECT_EQ(lines.back(), c.last) << r.out;
        EXPECT_EQ(mm::binary_wz_dflt.at(0).valence_band_minima.size(), c.minima_stored ? 3u : 0u);
    }
    // The report of a missing value, whole: the wurtzite frame and model.
    reset_state();
    r = apply(input(changed(whole, "  valence-bands = 3", "  !")), {{3, "MyGaN"}});
    EXPECT_EQ(report(r),
              binary_report(9, {L(" You specified a nondefault type material, so give me the numbers", 68),
                                L(" for it. What I know is:", 68), L(" material model  : binary-wz-default"),
                                L(" material type   : MyGaN"), L(" material name   : MyGaN"),
                                L(" Currently I need input for:", 68), L(" keyword   : $binary-wz-default"),
                                L(" specifier : valence-bands")}));
    EXPECT_EQ(mm::binary_wz_dflt.at(0).conduction_band_degeneracies, std::vector<int>{2});
}

// Two conduction bands with 1 and 6 minima need degeneracies 2 and 12, 21
// k-vector values and 63 principal-axes values, laid out band by band.
TEST_F(WzOverrides, MinimaOfTwoConductionBands) {
    std::string k, axes;
    for (int m = 1; m <= 7; ++m) {
        k += " " + std::to_string(m) + "d0 0d0 0d0";
        axes += " 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 " + std::to_string(m) + "d0";
    }
    std::string two = replaced(database_entry(" binary-type = GaN\n"), "GaN", "MyGaN");
    two = changed(two, "conduction-bands = 1", "conduction-bands = 2");
    two = changed(two, "number-of-minima-of-cband = 1\n", "number-of-minima-of-cband = 1 6\n");
    two = changed(two, "conduction-band-minima = 0d0 0d0 0d0\n", "conduction-band-minima =" + k + "\n");
    two = changed(two, "principal-axes-cb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0\n",
                  "principal-axes-cb-masses =" + axes + "\n");
    const std::string twelve =
        changed(two, "conduction-band-degeneracies = 2\n", "conduction-band-degeneracies = 2 12\n");
    const auto run = [&](const std::string& entry) {
        reset_state();
        return apply("$binary-wz-default\n" + entry + "$end_binary-wz-default\n", {{3, "MyGaN"}});
    };
    auto r = run(twelve);
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& c = mm::binary_wz_dflt.at(0).conduction_band_minima;
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(c[0].valleys.size(), 1u);
    ASSERT_EQ(c[1].valleys.size(), 6u);
    EXPECT_DOUBLE_EQ(c[1].valleys[0].k_vector[0], 2.0);
    EXPECT_DOUBLE_EQ(c[1].valleys[5].k_vector[0], 7.0);
    EXPECT_DOUBLE_EQ(c[1].valleys[5].principal_axes[2][2], 7.0);

    struct row {
        std::string entry;
        int number;
        std::vector<std::string> lines; // the report's first lines after the frame
    };
    const std::vector<row> rows = {
        {changed(two, "conduction-band-degeneracies = 2\n", "conduction-band-degeneracies = 2 10\n"),
         11,
         {L("Number of equivalent minima (=") + I(6) + " ) in conduction band ",
          L("no. ") + I(2) + "  is inconsistent with the degeneracy of that band."}},
        {changed(twelve, k + "\n", k.substr(0, k.size() - 4) + "\n"),
         14,
         {L("Number of minima (=") + I(7) + " ) in conduction bands ",
          L("is inconsistent with the number of vector components,"), L("pointing to these minima!"),
          L("3 vector components are expected for each minimum."), L("Number of values found   : ") + I(20),
          L("Number of values expected: ") + I(21)}},
        {changed(twelve, axes + "\n", axes.substr(0, axes.size() - 4) + "\n"),
         16,
         {L("Total number of partially equivalent minima in conduction"), L("bands is ") + I(7),
          L("I need 3 vectors as the principal axes of the mass tensor in"),
          L("each minumum. Each vector must be specified by 3 components,"),
          L("which means I need ") + I(63) + "  numbers in total. However, the ",
          L("amount of numbers in the input file is ") + I(62) + " ."}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.number);
        r = run(c.entry);
        expect_report(r, binary_report(c.number, c.lines), false);
    }
}

// The reports of the binary reader, whole, for entries of the default type
// GaN: the six lists reported under 8 name their quantity; the parameter sets
// name the wurtzite structure.
TEST_F(WzOverrides, ReportsOfTheBinaryReader) {
    // Where the counted values stand follows each count report.
    const auto count = [](const std::string& first, const std::string& third, int expected, int found,
                          const std::string& specifier) {
        return std::vector<std::string>{L(first, 68),
                                        L(default_type, 68),
                                        L(third, 68),
                                        L(known),
                                        L(correct, 68),
                                        L(" material type   : GaN"),
                                        L(" Numbers expected: ") + I(expected),
                                        L(" Numbers found   : ") + I(found),
                                        L("Input file: test.in"),
                                        L("Line: ") + I(3),
                                        L("Keyword:  $binary-wz-default"),
                                        L("Specifier: " + specifier)};
    };
    const std::string values_third = " of values you must specify a material type which is not";
    struct row {
        std::string entry;
        int number;
        std::vector<std::string> body;
    };
    const std::vector<row> rows = {
        {" pyro-polarization = 0d0 -0.029d0\n", 8,
         count(" Number of pyro-polarizations in the input file is inconsistent", values_third, 3, 2,
               "pyro-polarization")},
        {" static-dielectric-constants = 9d0 10d0\n", 8,
         count(" Number of static dielectric constants in the input file is inconsistent", values_third, 3, 2,
               "static-dielectric-constants")},
        {" piezo-electric-constants = 1d0\n", 8,
         count(" Number of piezoelectric constants in the input file is inconsistent", values_third, 3, 1,
               "piezo-electric-constants")},
        {" elastic-constants = 1d0 2d0 3d0 4d0 5d0 6d0\n", 8,
         count(" Number of elastic constants in the input file is inconsistent", values_third, 5, 6,
               "elastic-constants")},
        {" valence-band-degeneracies = 2 2\n", 8,
         count(" Number of v.band degeneracies in the input file are inconsistent",
               " of valence bands you must specify a material type which is not", 3, 2,
               "valence-band-degeneracies")},
        {" conduction-band-masses = 0.2d0\n", 1,
         count(" Number of conduction band masses in the input file are inconsistent",
               " of conduction bands you must specify a material type which is not", 3, 1,
               "conduction-band-masses")},
        {" number-of-minima-of-cband = 1 1\n",
         10,
         {L("Expected number of values for equivalent minima in each"),
          L("conduction band differs from the number of bands."), L("I need a number for each band."),
          L("I have ") + I(1) + "  bands, but know only for " + I(2) + "  of",
          L("it the number of equivalent minima attached to them."), L("Keyword    : $binary-wz-default"),
          L("Specifier  : number-of-minima-of-cband"),
          L("Data were taken partially from input file at line no. ") + I(3)}},
        {" 6x6kp-parameters = 1d0 2d0 3d0\n",
         26,
         {L("Unexpected number of parameters for 6x6kp model in", 54), L("binary wurtzite structure.", 30),
          L("Keyword    : $binary-wz-default"), L("Specifier  : 6x6kp-parameters"),
          L("Data were taken from input file at line no. ") + I(3),
          L("Number of parameters found    = ") + I(3), L("Number of parameters expected = ") + I(9)}},
        {" uniax-vb-deformation-potentials = 1d0\n",
         28,
         {L("Unexpected amount of numbers for parameters of uniaxial "),
          L("valence band deformation potentials in wurtzite structure. "),
          L("Keyword    : $binary-wz-default"), L("Specifier  : uniax-vb-deformation-potentials"),
          L("Data were taken from input file at line no. ") + I(3),
          L("Number of parameters found    = ") + I(1), L("Number of parameters expected = ") + I(6)}},
        {" valence-bands = 2\n number-of-minima-of-vband = 1 1\n",
         23,
         {L(" You changed the number of valence bands of a default type", 59),
          L(" material, so give me new numbers for: "), L(" keyword   : $binary-wz-default"),
          L(" specifier : valence-band-minima"),
          L(" Alternatively, change back the number of valence bands.", 64), L(" What I know else:", 68),
          L(" material model  : binary-wz-default"), L(" material type   : GaN"),
          L(" material name   : GaN")}},
        {" conduction-band-minima = 0d0 0d0 0d0\n",
         33,
         {L(" If the following specifier is present,"), L(" keyword   = $binary-wz-default"),
          L(" specifier = conduction-band-minima"),
          L(" then also 'number-of-minima-of-cband' is required.")}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.entry);
        reset_state();
        expect_report(apply(binary_entry("GaN", c.entry), {{3, "GaN"}}), binary_report(c.number, c.body));
    }
    // The number's line: the number right-aligned in 11 columns behind one
    // blank, 70 characters.
    const std::string number_line = binary_report(8, {})[3];
    EXPECT_EQ(number_line,
              " !------ ERROR NUMBER ierr =  " + std::string(10, ' ') + "8  --------------------------!");
    EXPECT_EQ(number_line.size(), 70u);
}

// Kept minima lists whose band the counts give more minima are rebuilt, and
// then need their vectors and axes; a band beyond the degeneracy list fails
// the degeneracy check, reading nothing past the list.
TEST_F(WzOverrides, RaisedMinimaAndBandsWithoutDegeneracy) {
    struct row {
        std::string entry;
        int number; // 0: the run goes on
        std::string degeneracy_line;
    };
    const std::vector<row> rows = {
        {" valence-band-degeneracies = 2 4 2\n number-of-minima-of-vband = 1 2 1\n", 23, ""},
        {" valence-band-degeneracies = 2 4 2\n number-of-minima-of-vband = 1 2 1\n valence-band-minima =" +
             values(12) + "\n principal-axes-vb-masses =" + values(36, "1d0") + "\n",
         0, ""},
        {" valence-bands = 4\n number-of-minima-of-vband = 1 1 1 1\n", 20, L("Degeneracy: ") + I(0)},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.entry);
        reset_state();
        const auto r = apply(binary_entry("GaN", c.entry), {{3, "GaN"}});
        if (c.number == 0) {
            ASSERT_FALSE(r.stopped()) << r.out;
            ASSERT_EQ(mm::binary_wz_dflt.at(0).valence_band_minima.at(1).valleys.size(), 2u);
            continue;
        }
        ASSERT_TRUE(r.stopped()) << r.out;
        const auto lines = report(r);
        ASSERT_GE(lines.size(), 10u) << r.out;
        EXPECT_EQ(lines[3],
                  L("!------ ERROR NUMBER ierr = ") + I(c.number) + "  --------------------------!");
        if (!c.degeneracy_line.empty()) {
            EXPECT_EQ(lines[6], L("no. ") + I(4) + "  is inconsistent with the degeneracy of that band.");
            EXPECT_EQ(lines[9], c.degeneracy_line);
        }
    }
}

// The numbers without a report: the binary reader prints nothing after its
// frame below 1 and the undefined-call line above 34; the ternary reader
// the undefined-call line for every one.
TEST_F(WzOverrides, NumbersWithoutAReport) {
    const std::string undefined = L("Undefined call to SUBROUTINE ERROR :=(");
    for (const int number : {0, -1, 35, 41}) {
        SCOPED_TRACE(number);
        const auto r = test_support::run_captured([number] {
            mm::wz_binary_reader reader;
            reader.error(number);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.out),
                  binary_report(number, number > 34 ? std::vector{undefined} : std::vector<std::string>{}));
    }
    for (const int number : {10, 19, 20, 0, -1, 82, 99, 102, 700, 702, 710, 712, 714}) {
        SCOPED_TRACE(number);
        const auto r = test_support::run_captured([number] {
            mm::wz_ternary_reader reader;
            reader.error(number);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.out), ternary_report({undefined}));
    }
}

// A database without its expectations block: each reader stops with the
// message of a missing database value, before it reads any entry.
TEST_F(WzOverrides, TheExpectationsBlockIsRequired) {
    expect_expectations_required(binary_entry("GaN", " pyro-polarization = 0d0 0d0 -0.029d0\n"));
}

// The ternary's own values: bowing lists replaced in place, the end binaries
// loaded anew from the database; a renamed end binary gets its new type's
// values and name; a type the database lacks is described in full.
TEST_F(WzOverrides, TernaryEntryAndItsEndBinaries) {
    auto r = apply(
        ternary_entry("Al(x)Ga(1-x)N", " bow-pyro-polarization = 0d0 0d0 0d0\n band-shift = 0.1d0\n"), alloy);
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& t = mm::ternary_wz_dflt.at(0);
    EXPECT_EQ(t.bow_pyro_polarization, (std::vector<double>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(t.band_shift_value, 0.1);
    EXPECT_EQ(dump(t.binary_x), dump(database_record("AlN")));
    EXPECT_EQ(dump(t.binary_1mx), dump(database_record("GaN")));

    reset_state();
    r = apply(ternary_entry("Al(x)Ga(1-x)N", " binary(x) = InN\n"), alloy);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(mm::ternary_wz_dflt.at(0).binary_x.binary_type, "InN");
    EXPECT_EQ(mm::ternary_wz_dflt.at(0).binary_x.material_name, "InN");
    EXPECT_EQ(dump(mm::ternary_wz_dflt.at(0).binary_x), dump(database_record("InN")));

    // A type the database lacks, described by the database's own entry.
    const std::string whole =
        replaced(database_entry(" ternary-type = Al(x)Ga(1-x)N\n"), "Al(x)Ga(1-x)N", "MyAlloy");
    const auto mine = [&](const std::string& entry) {
        reset_state();
        return apply("$ternary-wz-default\n" + entry + "$end_ternary-wz-default\n", {{4, "MyAlloy"}});
    };
    r = mine(whole);
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto described = mm::ternary_wz_dflt.at(0);
    reset_state();
    prepare(ternary_entry("Al(x)Ga(1-x)N", " band-shift = 0d0\n"), alloy);
    EXPECT_EQ(dump_bowing(described), dump_bowing(mm::ternary_wz_dflt.at(0)));
    EXPECT_EQ(dump(described.binary_1mx), dump(mm::ternary_wz_dflt.at(0).binary_1mx));

    // Eight 6x6 k.p bowings of nine: report 72, whole.
    const std::string eight =
        changed(whole, "bow-6x6kp-parameters =" + values(9), "bow-6x6kp-parameters =" + values(8));
    const auto at = eight.find("bow-6x6kp-parameters");
    const int line =
        2 + static_cast<int>(std::count(eight.begin(), eight.begin() + static_cast<long>(at), '\n'));
    r = mine(eight);
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_EQ(report(r),
              ternary_report({L("Unexpected number of parameters for 6x6kp model in", 54),
                              L("ternary wurtzite structure.", 31), L("Keyword    : $ternary-wz-default"),
                              L("Specifier  : bow-6x6kp-parameters"),
                              L("Data were taken from input file at line no. ") + I(line),
                              L("Number of parameters found    = ") + I(8),
                              L("Number of parameters expected = ") + I(9)}))
        << r.out;
    // Without its bowing of the band shift: report 9 naming it, the rows
    // before it stored.
    r = mine(changed(whole, "  bow-band-shift = 0d0\n", ""));
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" specifier : bow-band-shift"))) << r.out;
    EXPECT_EQ(mm::ternary_wz_dflt.at(0).bow_lattice_co.size(), 3u);
    EXPECT_TRUE(mm::ternary_wz_dflt.at(0).bow_abs_defpot_cbs.empty());
    // A known type's bowing list of another count: report 21.
    reset_state();
    r = apply(ternary_entry("Al(x)Ga(1-x)N", " bow-lattice-constants = 0d0 0d0\n"), alloy);
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" specifier       : bow-lattice-constants"))) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" Numbers found   : ") + I(2))) << r.out;
}

// The reports of the end-binary passes for the alloy of AlN (binary(x)) and
// GaN (binary(1-x)).
TEST_F(WzOverrides, ReportsOfTheEndBinaries) {
    const auto count = [](std::vector<std::string> first, const std::string& third, std::size_t third_width,
                          const std::string& binary, int expected, int found) {
        first.insert(first.end(), {L(default_type, 68), L(third, third_width), L(known), L(correct, 68),
                                   L(" material type   : Al(x)Ga(1-x)N"), L(" material type   : " + binary),
                                   L(" Numbers expected: ") + I(expected),
                                   L(" Numbers found   : ") + I(found), L(" Line number     : ") + I(3)});
        return first;
    };
    const std::string values_third = " of values you must specify a material type which is not";
    const std::string no_bands =
        " conduction-bands = 0\n number-of-minima-of-cband =\n conduction-band-minima =\n"
        " principal-axes-cb-masses =\n";
    struct row {
        std::string input;
        std::vector<std::string> body;
        bool whole = true; // else the first lines of the report
    };
    const std::vector<row> rows = {
        {binary_entry("AlN", " conduction-band-masses = 1d0 2d0\n"),
         count({L(" Number of conduction band masses in the input file are inconsistent")},
               " of conduction bands you must specify a material type which is not", 68, "AlN", 3, 2)},
        {binary_entry("AlN", " static-dielectric-constants = 8d0 9d0\n"),
         count({L(" Number of values in the input file for the diagonal elements of the", 69),
                L(" static dielectric constant are inconsistent", 45)},
               values_third, 61, "AlN", 3, 2)},
        {binary_entry("GaN", " pyro-polarization = 0d0 -0.029d0\n"),
         count({L(" Number of values in input file for the pyro-polarizations are inconsistent", 76)},
               values_third, 61, "GaN", 3, 2)},
        {binary_entry("AlN", " pyro-polarization = 0d0\n"),
         {L(" Number of values in input file for the pyro-polarizations are inconsistent", 76)},
         false},
        {binary_entry("GaN", " piezo-electric-constants = 1d0\n"),
         count({L(" Number of piezoelectric constants in the input file is inconsistent", 68)}, values_third,
               68, "GaN", 3, 1)},
        {binary_entry("AlN", " uniax-cb-deformation-potentials = 1d0 2d0\n"),
         count({L(" Number of uniaxial cb. deformation potentials in the input file is inconsistent")},
               values_third, 68, "AlN", 1, 2)},
        {binary_entry("GaN", " conduction-bands = 2\n"),
         {L("Number of conduction bands of binaries for ternary differ!"), L("Material Number = ") + I(1)}},
        {binary_entry("GaN", " number-of-minima-of-cband = 2\n"),
         {L("Number of euquivalent minima attached to conduction bands differ for binaries"),
          L("which constitute ternary!"), L("Material Number = ") + I(1)}},
        // Binary(x) without conduction bands: binary(1-x)'s minimum has no partner.
        {binary_entry("AlN", no_bands) + binary_entry("GaN", " LO-phonon-energy = 0.09d0\n"),
         {L("Number of euquivalent minima attached to conduction bands differ for binaries")},
         false},
        {ternary_entry("Al(x)Ga(1-x)N", " binary(x) = MyBinary\n"),
         {L(" You specified a nondefault type material, so give me the numbers", 68),
          L(" for it. What I know is:", 68), L(" material model  : ternary-wz-default"),
          L(" material type   : Al(x)Ga(1-x)N"), L(" material name   : Al(x)Ga(1-x)N"),
          L(" Currently I need input for:", 68), L(" keyword   : $binary-wz-default"),
          L(" specifier : binary-type"), L(" Last line examined (might be meaningless)  : ") + I(-1)}},
        {ternary_entry("Al(x)Ga(1-x)N", " binary(1-x) = MyBinary\n") +
             binary_entry("MyBinary", " apply-to-material-numbers = 5\n"),
         {L(" You specified a nondefault binary type material as a constituent", 68),
          L(" of a ternary type material. However, you do not apply it to the", 68),
          L(" material number which corresponds to that ternary. Give me the", 68),
          L(" correct material number. Don`t sleep while typing your input file", 68), L(" entries.", 68),
          L(" material model  : ternary-wz-default"), L(" material type   : Al(x)Ga(1-x)N"),
          L(" material name   : Al(x)Ga(1-x)N"), L(" binary   name   : MyBinary"),
          L(" Currently I need input for:", 68), L(" keyword   : $binary-wz-default"),
          L(" specifier : apply-to-material-numbers"),
          L(" Last line examined (might be meaningless)  : ") + I(7)}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.input);
        reset_state();
        const auto r = apply(c.input, alloy);
        expect_report(r, ternary_report(c.body), c.whole);
    }
    // Values of an end binary's entry: the GaN end binary takes them, its
    // "binary-name" renames it and nothing else.
    reset_state();
    const auto r = apply(binary_entry("GaN", " binary-name = MyName\n LO-phonon-energy = 0.09d0\n"), alloy);
    ASSERT_FALSE(r.stopped()) << r.out;
    auto expected = database_record("GaN");
    expected.lo_phonon_energy_value = 0.09;
    EXPECT_EQ(dump(mm::ternary_wz_dflt.at(0).binary_1mx), dump(expected));
    EXPECT_EQ(mm::ternary_wz_dflt.at(0).binary_1mx.material_name, "MyName");
    EXPECT_EQ(mm::ternary_wz_dflt.at(0).binary_1mx.binary_type, "GaN");

    // K-vectors without the numbers of minima, checked against the minima
    // the end binary holds, are laid over them.
    reset_state();
    const auto k =
        apply(binary_entry("GaN", " valence-band-minima = 0d0 0d0 1d0 0d0 0d0 2d0 0d0 0d0 3d0\n"), alloy);
    ASSERT_FALSE(k.stopped()) << k.out;
    const auto& minima = mm::ternary_wz_dflt.at(0).binary_1mx.valence_band_minima;
    ASSERT_EQ(minima.size(), 3u);
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_EQ(minima[b].valleys.at(0).k_vector, (std::array<double, 3>{0, 0, b + 1.0}));
}

// The reports of the database fill of an end binary: the InN entry of the
// database changed, InN named as binary(x) or binary(1-x). They read the end
// binary of their number and name the database and its line.
TEST_F(WzOverrides, ReportsOfTheDatabaseFillOfAnEndBinary) {
    const auto degeneracy = [](bool valence, int minima, int band, int value) {
        return std::vector<std::string>{
            L("Number of equivalent minima (=") + I(minima) +
                (valence ? " ) in valence band " : " ) in conduction band "),
            L("no. ") + I(band) + "  is inconsistent with the degeneracy of that band.",
            L("The degeneracy factor should differ only by a factor of 2 "),
            L("due to spin degeneracy from the number of equivalent minima."),
            L("Degeneracy: ") + I(value),
            L("Keyword    : $binary-wz-default"),
            L(valence ? "Specifier  : number-of-minima-of-vband" : "Specifier  : number-of-minima-of-cband"),
            "line"};
    };
    struct row {
        std::string from, to, end;
        std::vector<std::string> body; // "line": the database line of `specifier`
        std::string specifier;
    };
    const std::vector<row> rows = {
        {"number-of-minima-of-cband = 1\n",
         "number-of-minima-of-cband = 1 1\n",
         "binary(1-x)",
         {L("Expected number of values for equivalent minima in each"),
          L("conduction band differs from the number of bands."), L("I need a number for each band."),
          L("I have ") + I(1) + "  bands, but know only for " + I(2) + "  of",
          L("it the number of equivalent minima attached to them."), L("Keyword    : $binary-wz-default"),
          L("Specifier  : number-of-minima-of-cband"), "line"},
         "number-of-minima-of-cband"},
        {"conduction-band-degeneracies = 2\n", "conduction-band-degeneracies = 4\n", "binary(x)",
         degeneracy(false, 1, 1, 4), "number-of-minima-of-cband"},
        {"conduction-band-degeneracies = 2\n", "conduction-band-degeneracies = 4\n", "binary(1-x)",
         degeneracy(false, 1, 1, 4), "number-of-minima-of-cband"},
        {"valence-band-degeneracies = 2 2 2", "valence-band-degeneracies = 2 4 2", "binary(x)",
         degeneracy(true, 1, 2, 4), "number-of-minima-of-vband"},
        {"valence-band-degeneracies = 2 2 2", "valence-band-degeneracies = 2 4 2", "binary(1-x)",
         degeneracy(true, 1, 2, 4), "number-of-minima-of-vband"},
        // A negative number of minima fails the degeneracy check.
        {"conduction-band-degeneracies = 2\n", "conduction-band-degeneracies = -2\n", "binary(x)", {}, ""},
        {"valence-band-minima = 0d0",
         "valence-band-minima = 0d0 0d0",
         "binary(1-x)",
         {L("Number of minima (=") + I(3) + " ) in valence bands ",
          L("is inconsistent with the number of vector components,"), L("pointing to these minima!"),
          L("3 vector components are expected for each minimum."), L("Number of values found   : ") + I(10),
          L("Number of values expected: ") + I(9), L("Keyword    : $binary-wz-default"),
          L("Specifier  : valence-band-minima"), "line"},
         "valence-band-minima"},
        {"varshni-parameters = 0.000245d0 ",
         "varshni-parameters = ",
         "binary(x)",
         {L("Unexpected number of parameters for Varshni parameters in", 58),
          L("ternary wurtzite structure.", 31), L("Keyword    : $binary-wz-default"),
          L("Specifier  : varshni-parameters"), "line", L("Number of parameters found    = ") + I(5),
          L("Number of parameters expected = 6")},
         "varshni-parameters"},
        {"6x6kp-parameters = -8.21d0 ",
         "6x6kp-parameters = ",
         "binary(1-x)",
         {L("Unexpected number of parameters for 6x6kp model in", 54), L("ternary wurtzite structure.", 31),
          L("Keyword    : $binary-wz-default"), L("Specifier  : 6x6kp-parameters"), "line",
          L("Number of parameters found    = ") + I(8), L("Number of parameters expected = ") + I(9)},
         "6x6kp-parameters"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.to + " " + c.end);
        std::vector<std::pair<std::string, std::string>> changes = {{c.from, c.to}};
        std::vector<std::string> body = c.body;
        if (body.empty()) {
            // The negative count: -1 minima with degeneracy -2.
            changes.emplace_back("number-of-minima-of-cband = 1\n", "number-of-minima-of-cband = -1\n");
            body = degeneracy(false, -1, 1, -2);
            body.pop_back();
        }
        expect_database_fill_report("InN", changes, "Al(x)Ga(1-x)N", c.end, body, c.specifier);
    }
}

// The degeneracy reports of the database fill name the end binary and the
// band kind of their number: 55 binary(x) and 59 binary(1-x) conduction
// bands, 63 binary(x) and 67 binary(1-x) valence bands.
TEST_F(WzOverrides, DegeneracyReportsOfTheDatabaseFillByNumber) {
    prepare(binary_entry("GaN", ""), alloy);
    auto& t = mm::ternary_wz_dflt.at(0);
    t.binary_x.number_of_minima_of_cband = {1};
    t.binary_x.conduction_band_degeneracies = {3};
    t.binary_1mx.number_of_minima_of_cband = {2};
    t.binary_1mx.conduction_band_degeneracies = {5};
    t.binary_x.number_of_minima_of_vband = {3, 3, 3};
    t.binary_x.valence_band_degeneracies = {7, 7, 7};
    t.binary_1mx.number_of_minima_of_vband = {4, 4, 4};
    t.binary_1mx.valence_band_degeneracies = {9, 9, 9};
    struct row {
        int number;
        std::string band;
        int minima, degeneracy;
    };
    for (const row& c : {row{55, "conduction", 1, 3}, row{59, "conduction", 2, 5}, row{63, "valence", 3, 7},
                         row{67, "valence", 4, 9}}) {
        SCOPED_TRACE(c.number);
        const auto r = test_support::run_captured([&c] {
            mm::wz_ternary_reader reader;
            reader.state.record_index = 1;
            reader.state.material_index = 1;
            sq3::material_models::database_read where;
            where.keyword = "$binary-wz-default";
            where.specifier = "number-of-minima-of-vband";
            where.line = 12;
            where.band = 1;
            reader.database_error(c.number, where);
        });
        const auto lines = report(r);
        ASSERT_GE(lines.size(), 8u) << r.out;
        EXPECT_EQ(lines[3], L("Number of equivalent minima (=") + I(c.minima) + " ) in " + c.band + " band ");
        EXPECT_EQ(lines[7], L("Degeneracy: ") + I(c.degeneracy));
    }
}

// A wurtzite material whose type neither the database nor an override entry
// describes stops with the no-entry message once the readers are done: its
// entry applies to the other material only.
TEST_F(WzOverrides, ARecordWithoutValuesStops) {
    prepare(binary_entry("MyGaN", " apply-to-material-numbers = 2\n"), {{3, "MyGaN"}, {3, "GaN"}});
    const auto r = test_support::run_captured([] {
        mm::read_wz_binary_models();
        mm::read_wz_ternary_models();
        mm::require_filled_records();
    });
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " No database entry matches the material type of this material.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Material type : MyGaN")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Keyword       : $binary-wz-default")) << r.out;
}
