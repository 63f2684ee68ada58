// The input's overrides of the zincblende records: which records an entry
// of "$binary-zb-default" or "$ternary-zb-default" changes and how, the end
// binaries of a ternary loaded anew from the database and overridden in two
// passes, and the numbered reports of both readers.
#include "override_fixture.hpp"

#include "input_parser/material_models/zb_override_rows.hpp"

#include <algorithm>
#include <string>
#include <vector>

using namespace override_tests;

namespace {

// Fixes the fixture to the binary record, the type that dump, database_record and the expectations
// below work on. The ternary tests run on the same fixture and read mm::ternary_zb_dflt directly.
class ZbOverrides : public override_fixture<sq3::type_binary_zb_dflt> {};

constexpr const char* gaas_masses =
    " conduction-band-masses = 0.07d0 0.07d0 0.07d0 1.9d0 0.0754d0 0.0754d0 1.3d0 0.23d0 0.23d0\n";

// The body for 3 minima in band 2 against a degeneracy of 2. With spin, 3 minima call for a
// degeneracy of 6, so the check fails. The line that names the input line is left out because it
// depends on the input, and the test that uses this body appends it.
const std::vector<std::string> degeneracy_body = {
    L("Number of equivalent minima (=") + I(3) + " ) in conduction band ",
    L("no. ") + I(2) + "  is inconsistent with the degeneracy of that band.",
    L("The degeneracy factor should differ only by a factor of 2 "),
    L("due to spin degeneracy from the number of equivalent minima."),
    L("Degeneracy: ") + I(2),
    L("Keyword    : $binary-zb-default"),
    L("Specifier  : number-of-minima-of-cband")};

} // namespace

// An entry changes the fields it gives, in place, and nothing else.
TEST_F(ZbOverrides, AnEntryChangesWhatItGivesAndNothingElse) {
    // The expectation is a change to a record, not a whole record. The lambdas capture nothing,
    // which is what lets them convert to a plain function pointer.
    struct row {
        std::string entry;
        void (*expected)(sq3::type_binary_zb_dflt&);
    };
    // The Varshni row also gives conduction-bands = 3, the number the record already has. Its
    // expectation changes the Varshni values alone, so repeating the same number of bands must not
    // rebuild or clear any list that dump shows.
    const std::vector<row> rows = {
        {gaas_masses,
         [](sq3::type_binary_zb_dflt& b) {
             // The entry gives nine masses, but the last six repeat the database's values, so
             // these three are the whole difference.
             b.conduction_band_masses[0] = b.conduction_band_masses[1] = b.conduction_band_masses[2] = 0.07;
         }},
        {" LO-phonon-energy = 0.04d0\n",
         [](sq3::type_binary_zb_dflt& b) { b.lo_phonon_energy_value = 0.04; }},
        {" varshni-parameters = 1d-4 2d-4 3d-4 100d0 200d0 300d0\n conduction-bands = 3\n",
         [](sq3::type_binary_zb_dflt& b) { b.varshni_parameters = {1e-4, 2e-4, 3e-4, 100, 200, 300}; }},
        // The axes of one band's minima, nine values a minimum, row after row.
        {" number-of-minima-of-vband = 1 1 1\n"
         " principal-axes-vb-masses = 0d0 1d0 0d0 1d0 0d0 0d0 0d0 0d0 1d0  1d0 2d0 3d0 4d0 5d0 6d0 7d0 8d0 "
         "9d0"
         "  1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0\n",
         [](sq3::type_binary_zb_dflt& b) {
             // The 27 values are cut into nine per band, as each band has one minimum: values 1 to
             // 9 go here, 10 to 18 to the second band and 19 to 27 to the third. Within a minimum
             // the first three numbers are the first axis, so 0 1 0 lands in principal_axes[0].
             b.valence_band_minima[0].valleys[0].principal_axes = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
             // The distinct numbers 1 to 9 would show a transposed or shifted layout. The third
             // band gets the unit axes, for which no change is expected.
             b.valence_band_minima[1].valleys[0].principal_axes = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
         }},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.entry);
        // The records are global, so each row has to start from a clean state, or the override of
        // the row before would show up in this one.
        reset_state();
        // The expected record starts as the database's own and only then takes the row's change.
        // Comparing whole dumps therefore also catches a field that the entry touched without
        // giving it.
        sq3::type_binary_zb_dflt expected = database_record("GaAs");
        c.expected(expected);
        // The material is given with a 1 for a binary; the ternaries further down are given with a
        // 2.
        const auto r = apply(binary_entry("GaAs", c.entry), {{1, "GaAs"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(dump(mm::binary_zb_dflt.at(0)), dump(expected));
        // The type is checked by itself because dump does not show it: the test of the type MyGaAs
        // below expects the same dump as for GaAs.
        EXPECT_EQ(mm::binary_zb_dflt.at(0).binary_type, "GaAs");
    }
}

// Which materials an entry reaches: those of its type that its list names
// (all without a list, none with an empty one); of two entries of a type
// only the first is read.
TEST_F(ZbOverrides, TheFirstEntryOfATypeAndItsMaterialList) {
    // Each row gives the first mass expected for the three materials GaAs, GaAs and AlAs, in that
    // order. The database values are 0.067 for GaAs and 0.15 for AlAs.
    struct row {
        std::string input;
        std::vector<double> gamma_masses; // of materials 1 to 3
    };
    // A second GaAs entry, for material 2 alone, with 0.08 as its mark. That value appears in no
    // expectation, since the reader must stop looking after the first entry of the type.
    const std::string second =
        binary_entry("GaAs", " apply-to-material-numbers = 2\n conduction-band-masses = "
                             "0.08d0 0.08d0 0.08d0 1.9d0 0.0754d0 0.0754d0 1.3d0 0.23d0 0.23d0\n");
    // The fourth row is the telling one. The first entry names materials 1 and 3, so material 1
    // gets 0.07. Material 3 keeps 0.15, because a number in the list does not help a material of
    // another type. Material 2 keeps 0.067 and not 0.08, although the second entry names it. In
    // the last row the entry's type belongs to no material, and nothing changes.
    const std::vector<row> rows = {
        {binary_entry("GaAs", gaas_masses), {0.07, 0.07, 0.15}},
        {binary_entry("GaAs", std::string(" apply-to-material-numbers = 2\n") + gaas_masses),
         {0.067, 0.07, 0.15}},
        {binary_entry("GaAs", std::string(" apply-to-material-numbers =\n") + gaas_masses),
         {0.067, 0.067, 0.15}},
        {binary_entry("GaAs", std::string(" apply-to-material-numbers = 1 3\n") + gaas_masses) + second,
         {0.07, 0.067, 0.15}},
        {binary_entry("InAs", gaas_masses), {0.067, 0.067, 0.15}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.input);
        reset_state();
        // Material numbers in the input count from 1 in this order, while the records are indexed
        // from 0, so material 2 is the record at(1).
        const auto r = apply(c.input, {{1, "GaAs"}, {1, "GaAs"}, {1, "AlAs"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        for (std::size_t m = 0; m < 3; ++m)
            EXPECT_DOUBLE_EQ(mm::binary_zb_dflt.at(m).conduction_band_masses.at(0), c.gamma_masses[m]) << m;
    }
}

// A type the database does not know: an entry that gives every value builds
// the record, each list with the count given within its fixed counts; the
// first value it lacks stops the run with report 9, after the values before
// it were stored.
TEST_F(ZbOverrides, ATypeTheDatabaseLacksIsDescribedInFull) {
    // The database's own GaAs entry is put into the input under a type name the database does not
    // have. As nothing but the name differs, the record built from the input has to equal the GaAs
    // record.
    const std::string whole = replaced(database_entry(" binary-type = GaAs\n"), "GaAs", "MyGaAs");
    const sq3::type_binary_zb_dflt gaas = database_record("GaAs");
    auto r = apply("$binary-zb-default\n" + whole + "$end_binary-zb-default\n", {{1, "MyGaAs"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(dump(mm::binary_zb_dflt.at(0)), dump(gaas));
    // A record built from the input alone must also be marked as filled, as the database has not
    // done it for this type.
    EXPECT_TRUE(mm::binary_zb_dflt.at(0).filled);

    struct row {
        std::string from, to;
        int number;
        std::string last;   // the last line of the report
        // The masses are read after conduction-bands and before the other values that the rows
        // below spoil. Their size thus tells how far the reader got: 0 if it stopped at the number
        // of bands, 9 if later.
        bool masses_stored; // the rows before the missing one were written
    };
    // The first two rows take a specifier away, the second by turning its name into an exclamation
    // mark, and both end in report 9. The other three drop one number from a list with a fixed
    // count: the first of 6 Varshni parameters, the last of 5 and the last of 4 values. Each of
    // these has a count report of its own, 29, 35 and 26.
    const std::vector<row> rows = {
        {"  conduction-bands = 3", "", 9, L(" specifier : conduction-bands"), false},
        {"  principal-axes-vb-masses = ", "  !", 9, L(" specifier : principal-axes-vb-masses"), true},
        {"  varshni-parameters = 0.0005405d0", "  varshni-parameters =", 29,
         L("Number of parameters expected = 6"), true},
        {"6.98d0 2.06d0 2.93d0 1.2d0 0.01d0", "6.98d0 2.06d0 2.93d0 1.2d0", 35,
         L("Number of parameters expected = ") + I(5), true},
        {"-16.22d0 -3.86d0 -17.58d0 0.341d0", "-16.22d0 -3.86d0 -17.58d0", 26,
         L("Number of parameters expected = ") + I(4), true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.from);
        reset_state();
        const std::string entry = replaced(whole, c.from, c.to);
        // Guards the row itself: if the database text no longer held the searched words, the entry
        // would stay whole and the row would test nothing.
        ASSERT_NE(entry, whole);
        r = apply("$binary-zb-default\n" + entry + "$end_binary-zb-default\n", {{1, "MyGaAs"}});
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        const auto lines = report(r);
        ASSERT_GE(lines.size(), 6u) << r.out;
        EXPECT_EQ(lines[3],
                  L("!------ ERROR NUMBER ierr = ") + I(c.number) + "  --------------------------!");
        EXPECT_EQ(lines.back(), c.last) << r.out;
        // Values stored before the stop are not rolled back, so the record is left partly written
        // and shows the order of the reads.
        EXPECT_EQ(mm::binary_zb_dflt.at(0).conduction_band_masses.size(), c.masses_stored ? 9u : 0u);
    }
    // The report of a missing value, whole.
    reset_state();
    // The entry gives a single mass, far too few, yet the report asks for conduction-bands. The
    // number of bands is needed first, so the masses are not yet looked at.
    r = apply(binary_entry("MyGaAs", " conduction-band-masses = 0.07d0\n"), {{1, "MyGaAs"}});
    EXPECT_EQ(report(r),
              binary_report(9, {L(" You specified a nondefault type material, so give me the numbers", 68),
                                L(" for it. What I know is:", 68), L(" material model  : binary-zb-default"),
                                L(" material type   : MyGaAs"), L(" material name   : MyGaAs"),
                                L(" Currently I need input for:", 68), L(" keyword   : $binary-zb-default"),
                                L(" specifier : conduction-bands")}));
}

// The reports of the binary reader, whole, for entries of the default type GaAs.
TEST_F(ZbOverrides, ReportsOfTheBinaryReader) {
    // One band with one minimum, where the database has three bands with 1, 4 and 3. This makes
    // the reader build new minima lists, for which the old vectors and axes no longer serve. Alone
    // it leads to report 15 for the missing vectors; with the vectors given, the reader gets as
    // far as report 17 for the missing axes.
    const std::string rebuilt = " conduction-bands = 1\n number-of-minima-of-cband = 1\n";
    // The reports share much of their wording, with small differences between them. Only the lines
    // that agree to the letter are kept here as common parts; the rest is written out in the rows.
    const std::vector<std::string> default_type = {
        L(" with the default type you've chosen. To specify a different number", 68)};
    const std::string known = " known as a default type. In case you've simply forgotten to specify";
    const std::string correct = " a number, correct the input file.";
    const std::vector<std::string> changed = {
        L(" You changed the number of conductions bands of a default type "),
        L(" material, so give me new numbers for: "), L(" keyword   : $binary-zb-default")};
    const std::vector<std::string> known_else = {
        L(" Alternatively, change back the number of conductions bands.", 68), L(" What I know else:", 68),
        L(" material model  : binary-zb-default"), L(" material type   : GaAs"),
        L(" material name   : GaAs")};
    // Copies the parts one after the other into one body. An initializer_list gives only const
    // access to its elements, so the shared parts are left as they are for the next row.
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Where the counted values stand follows each count report.
    const auto placed = [](const std::string& specifier) {
        // The line is 3 because an entry's own text starts after the keyword line and the
        // binary-type line. This part therefore suits only rows whose counted specifier stands
        // first in the entry; for a specifier in second place the rows expect 4.
        return std::vector<std::string>{L("Input file: test.in"), L("Line: ") + I(3),
                                        L("Keyword:  $binary-zb-default"), L("Specifier: " + specifier)};
    };
    struct row {
        std::string entry;
        int number;
        std::vector<std::string> body;
    };
    // The expected counts follow from the database's minima. Eight conduction minima (1, 4 and 3)
    // with 3 components need 24 numbers. Three valence minima with 3 axes of 3 components need 27,
    // and the single minimum of the rebuilt lists needs 9. The row for report 34 gives nine
    // numbers, the right amount for three valence minima, and stops only because the counts
    // themselves are not in the entry.
    const std::vector<row> rows = {
        {" conduction-band-masses = 0.07d0 0.07d0\n", 1,
         join({{L(" Number of conduction band masses in the input file are inconsistent")},
               default_type,
               {L(" of conduction bands you must specify a material type which is not", 68), L(known),
                L(correct, 68), L(" material type   : GaAs"), L(" Numbers expected: ") + I(9),
                L(" Numbers found   : ") + I(2)},
               placed("conduction-band-masses")})},
        {" valence-band-degeneracies = 2 2\n", 8,
         join({{L(" Number of v.band degeneracies in the input file are inconsistent", 68)},
               default_type,
               {L(" of valence bands you must specify a material type which is not", 68), L(known),
                L(correct, 68), L(" material type   : GaAs"), L(" Numbers expected: ") + I(3),
                L(" Numbers found   : ") + I(2)},
               placed("valence-band-degeneracies")})},
        {" conduction-bands = 2\n number-of-minima-of-cband = 1 4 3\n",
         10,
         {L("Expected number of values for equivalent minima in each"),
          L("conduction band differs from the number of bands."), L("I need a number for each band."),
          L("I have ") + I(2) + "  bands, but know only for " + I(3) + "  of",
          L("it the number of equivalent minima attached to them."), L("Keyword    : $binary-zb-default"),
          L("Specifier  : number-of-minima-of-cband"),
          L("Data were taken partially from input file at line no. ") + I(4)}},
        {" conduction-band-minima = 0d0 0d0 0d0\n",
         14,
         {L("Number of minima (=") + I(8) + " ) in conduction bands ",
          L("is inconsistent with the number of vector components,"), L("pointing to these minima!"),
          L("3 vector components are expected for each minimum."), L("Number of values found   : ") + I(3),
          L("Number of values expected: ") + I(24), L("Keyword    : $binary-zb-default"),
          L("Specifier  : conduction-band-minima"),
          L("Data were partially taken from input file at line no. ") + I(3)}},
        {rebuilt, 15, join({changed, {L(" specifier : conduction-band-minima")}, known_else})},
        {" number-of-minima-of-vband = 1 1 1\n principal-axes-vb-masses = 1d0 0d0 0d0\n",
         24,
         {L("Total number of partially equivalent minima in valence"), L("bands is ") + I(3),
          L("I need 3 vectors as the principal axes of the mass tensor in"),
          L("each minumum. Each vector must be specified by 3 components,"),
          L("which means I need ") + I(27) + "  numbers in total. However, the ",
          L("amount of numbers in the input file is ") + I(3) + " .", L("Keyword    : $binary-zb-default"),
          L("Specifier  : principal-axes-vb-masses"),
          L("Data were taken from input file at line no. ") + I(4)}},
        {rebuilt + " conduction-band-minima = 0d0 0d0 0d0\n", 17,
         join({changed,
               {L(" specifier : principal-axes-cb-masses")},
               known_else,
               {L(" Total number of partially equivalent minima in conduction"), L(" bands is ") + I(1),
                L(" I need 3 vectors as the principal axes of the mass tensor in"),
                L(" each minumum. Each vector must be specified by 3 components,"),
                L(" which means I need ") + I(9) + "  numbers in total. "}})},
        {" 6x6kp-parameters = 1d0 2d0 3d0\n",
         26,
         {L("Unexpected number of parameters for 6x6kp model in", 54), L("binary zincblende structure.", 32),
          L("Keyword    : $binary-zb-default"), L("Specifier  : 6x6kp-parameters"),
          L("Data were taken from input file at line no. ") + I(3),
          L("Number of parameters found    = ") + I(3), L("Number of parameters expected = ") + I(4)}},
        {" uniax-vb-deformation-potentials = 1d0\n",
         28,
         {L("Unexpected amount of numbers for parameters of uniaxial "),
          L("valence band deformation potentials in zincblende structure. "),
          L("Keyword    : $binary-zb-default"), L("Specifier  : uniax-vb-deformation-potentials"),
          L("Data were taken from input file at line no. ") + I(3),
          L("Number of parameters found    = ") + I(1), L("Number of parameters expected = ") + I(2)}},
        {" varshni-parameters = 1d0\n", 30,
         join({{L(" Number of Varshni parameters in the input file is inconsistent", 68)},
               default_type,
               {L(" of Varshni parameters you must specify a material type which is not"), L(known),
                L(correct, 68), L(" material type   : GaAs"), L(" Numbers expected: ") + I(6),
                L(" Numbers found   : ") + I(1)},
               placed("varshni-parameters")})},
        {" lattice-constants-temp-coeff = 1d0\n",
         32,
         {L(" Number of coefficients for temperature dependent lattice constants", 68),
          L(" in the input file is inconsistent with the default type you've", 68),
          L(" chosen. To specify a different number of values you must"),
          L(" specify a material type which is not known as a default type. In", 68),
          L(" case you've simply forgotten to specify a number, correct the input file."),
          L(" material type   : GaAs"), L(" Numbers expected: ") + I(3), L(" Numbers found   : ") + I(1),
          L("Input file: test.in"), L("Line: ") + I(3), L("Keyword:  $binary-zb-default"),
          L("Specifier: lattice-constants-temp-coeff")}},
        {" valence-band-minima = 0d0 0d0 0d0 0d0 0d0 0d0 0d0 0d0 0d0\n",
         34,
         {L(" If the following specifier is present,"), L(" keyword   = $binary-zb-default"),
          L(" specifier = valence-band-minima"), L(" then also 'number-of-minima-of-vband' is required.")}},
        {" elastic-constants = 1d0 2d0\n", 40,
         join({{L(" Number of elastic constants in the input file is inconsistent", 68)},
               default_type,
               {L(" of values you must specify a material type which is not", 68), L(known), L(correct, 68),
                L(" material type   : GaAs"), L(" Numbers expected: ") + I(3),
                L(" Numbers found   : ") + I(2)},
               placed("elastic-constants")})},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.number);
        reset_state();
        // The type is one the database knows, so a wrong count stops the run as a conflict with
        // the default type, not as a value missing from a full description.
        const auto r = apply(binary_entry("GaAs", c.entry), {{1, "GaAs"}});
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        // The reader prints its report to the output and stops with status 1; no separate message
        // goes with it.
        EXPECT_TRUE(r.message.empty());
        EXPECT_EQ(report(r), binary_report(c.number, c.body)) << r.out;
    }
    // The frame line of the number is 70 characters wide.
    EXPECT_EQ(binary_report(9, {})[3].size(), 70u);
}

// Counts (1, 3) against degeneracies (2, 2): the report of the lists
// created (a type the database lacks), rebuilt (another number of counts)
// or kept (as many counts as before) has the same body.
TEST_F(ZbOverrides, DegeneracyAgainstMinimaWhicheverTheLists) {
    // Report 11 needs a type without a database record, so that the lists are created from the
    // input. The renamed GaAs entry supplies all the values that the reader wants before it comes
    // to the counts.
    const std::string whole = replaced(database_entry(" binary-type = GaAs\n"), "GaAs", "MyGaAs");
    // The replacements run from the inside out and leave two bands with degeneracies 2 and 2 and
    // counts 1 and 3. Band 1 passes, as 2 is twice 1. Band 2 fails, as 3 minima would need 6.
    const std::string created =
        replaced(replaced(replaced(whole, "conduction-bands = 3", "conduction-bands = 2"),
                          "conduction-band-degeneracies = 2 8 6", "conduction-band-degeneracies = 2 2"),
                 "number-of-minima-of-cband = 1 4 3", "number-of-minima-of-cband = 1 3");
    // The position is looked up in the edited text, not in the original, so that the line number
    // below fits the input the reader gets.
    const auto counts_at = created.find("number-of-minima-of-cband");
    struct row {
        std::string input;
        std::string type;
        int number;
        int line; // of "number-of-minima-of-cband"
    };
    const std::vector<row> rows = {
        {"$binary-zb-default\n" + created + "$end_binary-zb-default\n", "MyGaAs", 11,
         2 + static_cast<int>(
                 std::count(created.begin(), created.begin() + static_cast<long>(counts_at), '\n'))},
        {binary_entry("GaAs", " conduction-bands = 2\n conduction-band-degeneracies = 2 2 6\n"
                              " number-of-minima-of-cband = 1 3\n"),
         "GaAs", 12, 5},
        {binary_entry("GaAs", " conduction-band-degeneracies = 2 2 6\n number-of-minima-of-cband = 1 3 3\n"),
         "GaAs", 13, 4},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.number);
        reset_state();
        const auto r = apply(c.input, {{1, c.type}});
        ASSERT_TRUE(r.stopped()) << r.out;
        // A copy, since the line number is appended and the shared body has to stay usable for the
        // next row.
        auto body = degeneracy_body;
        body.push_back(L("Data were taken partially from input file at line no. ") + I(c.line));
        EXPECT_EQ(report(r), binary_report(c.number, body)) << r.out;
    }
}

// The bands of a default type changed: the minima lists are rebuilt from the
// new counts, and the entry must then give their vectors and axes. So are
// kept lists whose band the counts give more minima than the list holds; a
// band without a degeneracy fails the degeneracy check.
TEST_F(ZbOverrides, RebuiltMinima) {
    // The smallest complete change of the bands: one minimum takes 3 vector components and 9 axis
    // values. The count 1 also agrees with the first degeneracy of the database, 2, so that the
    // entry need not give degeneracies.
    const std::string one_band = " conduction-bands = 1\n number-of-minima-of-cband = 1\n"
                                 " conduction-band-minima = 0.1d0 0.2d0 0.3d0\n"
                                 " principal-axes-cb-masses = 0d0 1d0 0d0 1d0 0d0 0d0 0d0 0d0 1d0\n";
    auto r = apply(binary_entry("GaAs", one_band), {{1, "GaAs"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    // The reference points into the global records, so it serves only up to the next reset_state.
    // The case with five minima takes its own after its run.
    const auto& b = mm::binary_zb_dflt.at(0);
    ASSERT_EQ(b.conduction_band_minima.size(), 1u);
    ASSERT_EQ(b.conduction_band_minima[0].valleys.size(), 1u);
    // The parentheses around the expected value keep the preprocessor from taking the commas in
    // the template arguments and braces as commas between macro arguments.
    EXPECT_EQ(b.conduction_band_minima[0].valleys[0].k_vector, (std::array<double, 3>{0.1, 0.2, 0.3}));
    EXPECT_EQ(b.conduction_band_minima[0].valleys[0].principal_axes,
              (std::array<std::array<double, 3>, 3>{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}));

    // Five L minima where the database has four: 9 minima, 27 and 81 values.
    std::string k, axes;
    // Each minimum carries its own running number, m in the last vector component and m + 1 in the
    // last axis component, so that a value found in a record tells which minimum of the input it
    // came from.
    for (int m = 0; m < 9; ++m) {
        k += " 0d0 0d0 " + std::to_string(m) + "d0";
        axes += " 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 " + std::to_string(m + 1) + "d0";
    }
    // The degeneracies are changed along with the counts, to twice 1, 5 and 3. With the database's
    // 8 for the second band, the 5 minima would fail the degeneracy check, and the test would not
    // reach the demand for new vectors.
    const std::string five = " conduction-band-degeneracies = 2 10 6\n number-of-minima-of-cband = 1 5 3\n";
    reset_state();
    r = apply(binary_entry("GaAs", five), {{1, "GaAs"}});
    ASSERT_TRUE(r.stopped()) << r.out;
    // The number of bands is still three, yet the reader asks for the vectors: the second list
    // holds four minima and cannot take a fifth, so the old vectors are not enough.
    EXPECT_EQ(report(r).at(3), L("!------ ERROR NUMBER ierr = ") + I(15) + "  --------------------------!");
    reset_state();
    r = apply(binary_entry("GaAs", five + " conduction-band-minima =" + k +
                                       "\n principal-axes-cb-masses =" + axes + "\n"),
              {{1, "GaAs"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& c = mm::binary_zb_dflt.at(0).conduction_band_minima;
    ASSERT_EQ(c.size(), 3u);
    ASSERT_EQ(c[1].valleys.size(), 5u);
    // The minima are numbered through all bands. The last one of the second band comes after the 1
    // of the first band and 4 of its own, so it has m = 5.
    EXPECT_DOUBLE_EQ(c[1].valleys[4].k_vector[2], 5.0);
    // The last minimum of the third band has m = 1 + 5 + 2 = 8, and its last axis component was
    // written as m + 1 = 9.
    EXPECT_DOUBLE_EQ(c[2].valleys[2].principal_axes[2][2], 9.0);

    // A fourth band, whose degeneracy the database's three do not give.
    reset_state();
    // Bands 1 to 3 agree with the degeneracies 2, 8 and 6, so the check gets as far as the fourth
    // band. That band has no degeneracy in the record and is reported with 0.
    r = apply(binary_entry("GaAs", " conduction-bands = 4\n number-of-minima-of-cband = 1 4 3 1\n"),
              {{1, "GaAs"}});
    ASSERT_TRUE(r.stopped()) << r.out;
    const auto lines = report(r);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[3], L("!------ ERROR NUMBER ierr = ") + I(12) + "  --------------------------!");
    // The body starts at index 5, after the frame lines. Index 6 is its second line, with the
    // band, and index 9 its fifth, with the degeneracy.
    EXPECT_EQ(lines[6], L("no. ") + I(4) + "  is inconsistent with the degeneracy of that band.");
    EXPECT_EQ(lines[9], L("Degeneracy: ") + I(0));
}

// A database without its expectations block: each reader stops with the
// message of a missing database value, before it reads any entry.
TEST_F(ZbOverrides, TheExpectationsBlockIsRequired) {
    // The entry is one that the tests above apply without a stop, so the stop can only come from
    // the block taken out of the database.
    expect_expectations_required(binary_entry("GaAs", gaas_masses));
}

// The ternary's own values: bowing lists replaced in place, the end binaries
// loaded anew from the database; a renamed end binary gets its new type's
// values and name.
TEST_F(ZbOverrides, TernaryEntryAndItsEndBinaries) {
    // The 2 gives the material as a ternary. Being the first and only one, it is material 1 in the
    // input and the ternary record at(0).
    const std::vector<material> alloy = {{2, "Al(x)Ga(1-x)As"}};
    auto r =
        apply(ternary_entry("Al(x)Ga(1-x)As", " bow-conduction-band-energies = 0.5d0 0d0 0.055d0\n"), alloy);
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& t = mm::ternary_zb_dflt.at(0);
    EXPECT_EQ(t.bow_cb_energies, (std::vector<double>{0.5, 0.0, 0.055}));
    // The input has no binary entry here, so both end binaries must equal the plain database
    // records of their types. An override of the ternary's bowings must not reach into them.
    EXPECT_EQ(dump(t.binary_x), dump(database_record("AlAs")));
    EXPECT_EQ(dump(t.binary_1mx), dump(database_record("GaAs")));

    reset_state();
    r = apply(ternary_entry("Al(x)Ga(1-x)As", " binary(x) = InAs\n"), alloy);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(mm::ternary_zb_dflt.at(0).binary_x.binary_type, "InAs");
    // The name has to follow the type. If it kept the old one, the record would hold the values of
    // InAs under the name of the binary it replaced.
    EXPECT_EQ(mm::ternary_zb_dflt.at(0).binary_x.material_name, "InAs");
    EXPECT_EQ(dump(mm::ternary_zb_dflt.at(0).binary_x), dump(database_record("InAs")));

    // A type the database lacks, described in full by the database's own entry.
    const std::string whole =
        replaced(database_entry(" ternary-type = Al(x)Ga(1-x)As\n"), "Al(x)Ga(1-x)As", "MyAlloy");
    reset_state();
    // The two steps are run apart here, so that the record can be looked at between them. After
    // prepare it is neither filled nor does it know its end binaries, as the database has no
    // MyAlloy; whatever it holds later comes from the overrides.
    prepare("$ternary-zb-default\n" + whole + "$end_ternary-zb-default\n", {{2, "MyAlloy"}});
    const auto empty = mm::ternary_zb_dflt.at(0);
    EXPECT_FALSE(empty.filled);
    EXPECT_TRUE(empty.binary_x.binary_type.empty());
    r = overrides();
    ASSERT_FALSE(r.stopped()) << r.out;
    // This has to be a copy: the next reset_state clears the global record it is taken from.
    const auto mine = mm::ternary_zb_dflt.at(0);
    reset_state();
    // Only prepare runs, without the overrides, so the record compared is the database's own
    // AlGaAs and the entry in this input plays no part in it.
    prepare(ternary_entry("Al(x)Ga(1-x)As", " band-shift = 0d0\n"), alloy);
    EXPECT_EQ(dump_bowing(mine), dump_bowing(mm::ternary_zb_dflt.at(0)));
    EXPECT_EQ(dump(mine.binary_x), dump(mm::ternary_zb_dflt.at(0).binary_x));

    // Of that entry, 4 Luttinger bowings; and one without its elastic bowing.
    struct row {
        std::string from, to;
        int number;
        std::string last;
    };
    // The order of the two rows matters, because the checks after the loop look at the output and
    // the record that the last row leaves. The number only labels the trace; what is compared is
    // the last printed line.
    for (const row& c :
         {row{"bow-Luttinger-parameters = 0d0 0d0 0d0 0d0 0d0", "bow-Luttinger-parameters = 0d0 0d0 0d0 0d0",
              82, L("Number of parameters expected = ") + I(5)},
          row{"  bow-elastic-constants = 0d0 0d0 0d0\n", "", 9,
              L(" Last line examined (might be meaningless)  : ") + I(0)}}) {
        SCOPED_TRACE(c.number);
        reset_state();
        const std::string entry = replaced(whole, c.from, c.to);
        // Both rows depend on the exact text of the database entry. A pattern that is not found
        // has to fail here and not pass as a run with a complete entry.
        ASSERT_NE(entry, whole);
        r = apply("$ternary-zb-default\n" + entry + "$end_ternary-zb-default\n", {{2, "MyAlloy"}});
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(test_support::printed_line(r.out, -1), c.last) << r.out;
    }
    EXPECT_TRUE(has_line(r.out, L(" specifier : bow-elastic-constants")));
    // The elastic bowings are asked for after the piezo constants. The three piezo values are thus
    // already stored when the run stops, and the elastic list is still empty.
    EXPECT_EQ(mm::ternary_zb_dflt.at(0).bow_piezo_constants.size(), 3u);
    EXPECT_TRUE(mm::ternary_zb_dflt.at(0).bow_elastic_constants.empty());
}

// The ternary reader's reports of its own entry, whole.
TEST_F(ZbOverrides, ReportsOfTheTernaryEntry) {
    // Four bowings where the database has three. For a known type the list is replaced in place
    // and cannot grow, so the extra value stops the run just as a missing one would.
    const auto r =
        apply(ternary_entry("Al(x)Ga(1-x)As", " bow-conduction-band-energies = 0.5d0 0d0 0.055d0 1d0\n"),
              {{2, "Al(x)Ga(1-x)As"}});
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(report(r),
              ternary_report({L(" Number of values in input file are inconsistent with defaults they", 68),
                              L(" should replace! To specify something that deviates from the default"),
                              L(" with respect to the number of values I expect, you  must specify a", 68),
                              L(" material type which is not known as a default type. In case you've", 68),
                              L(" simply forgotten to specify a number, correct the input file.", 68),
                              L(" keyword         : $ternary-zb-default"),
                              L(" specifier       : bow-conduction-band-energies"),
                              L(" material type   : Al(x)Ga(1-x)As"), L(" Numbers found   : ") + I(4),
                              L(" Line number     : ") + I(3),
                              L(" Check the data base for the number of values I would like to have.", 68)}))
        << r.out;
}

// An entry of "$binary-zb-default" reaches the end binaries of its type as
// its list says: the AlGaAs of material 1 holds GaAs as its binary(1-x).
TEST_F(ZbOverrides, EndBinariesFollowTheMaterialList) {
    // The list in the entry counts all materials in the order of the input, not each kind by
    // itself. The alloy is material 1 and GaAs is material 2, although GaAs is the first of the
    // binary records.
    struct row {
        std::string list;
        double end_binary, gaas; // Gamma masses
    };
    // Without a list both places get 0.07. With the list 2 only the GaAs material does, and the
    // end binary keeps 0.067; with the list 1 it is the other way round. An empty list reaches
    // neither.
    for (const row& c : {row{"", 0.07, 0.07}, row{" apply-to-material-numbers = 2\n", 0.067, 0.07},
                         row{" apply-to-material-numbers = 1\n", 0.07, 0.067},
                         row{" apply-to-material-numbers =\n", 0.067, 0.067}}) {
        SCOPED_TRACE(c.list);
        reset_state();
        const auto r =
            apply(binary_entry("GaAs", c.list + gaas_masses), {{2, "Al(x)Ga(1-x)As"}, {1, "GaAs"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_DOUBLE_EQ(mm::ternary_zb_dflt.at(0).binary_1mx.conduction_band_masses.at(2), c.end_binary);
        EXPECT_DOUBLE_EQ(mm::binary_zb_dflt.at(0).conduction_band_masses.at(2), c.gaas);
        // The other end binary is AlAs, another type, so it must keep its database mass whatever
        // the list says.
        EXPECT_DOUBLE_EQ(mm::ternary_zb_dflt.at(0).binary_x.conduction_band_masses.at(0), 0.15);
    }
    // One entry for both end binaries of a ternary: each its own copy.
    reset_state();
    // Renaming binary(x) makes both ends GaAs, so a single binary entry has to be applied in both
    // passes. It gives a name and a phonon energy, and both must arrive at each end; an entry used
    // up by the first pass would leave the second end with the database's values.
    auto r = apply(ternary_entry("Al(x)Ga(1-x)As", " binary(x) = GaAs\n") +
                       binary_entry("GaAs", " binary-name = Twin\n LO-phonon-energy = 0.05d0\n"),
                   {{2, "Al(x)Ga(1-x)As"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& t = mm::ternary_zb_dflt.at(0);
    EXPECT_EQ(dump(t.binary_x), dump(t.binary_1mx));
    EXPECT_DOUBLE_EQ(t.binary_x.lo_phonon_energy_value, 0.05);
    EXPECT_EQ(t.binary_x.material_name, "Twin");
    EXPECT_NE(&t.binary_x.conduction_band_masses, &t.binary_1mx.conduction_band_masses);
}

// The reports of the end-binary passes: the count of binary(x) (1) and of
// binary(1-x) (11), the two end binaries against each other (70, 71, also
// where binary(x) has fewer bands), a type the database lacks without an
// entry (9) or with one that leaves the ternary out (100, 101).
TEST_F(ZbOverrides, ReportsOfTheEndBinaries) {
    // Two minima in the second band with the matching degeneracy 4. The entry is consistent in
    // itself and passes the degeneracy check, so that only the comparison with the other end
    // binary can object.
    const std::string two_l_minima =
        " number-of-minima-of-cband = 1 2 3\n conduction-band-degeneracies = 2 4 6\n";
    // Two bands with 1 and 4 minima make five minima, which need 15 vector components and 45 axis
    // values. The values do not matter, only their amount, so that the entry gets past the counts.
    std::string k, axes;
    for (int m = 0; m < 5; ++m) {
        k += " 0d0 0d0 0d0";
        axes += " 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0";
    }
    const std::string two_bands = " conduction-bands = 2\n number-of-minima-of-cband = 1 4\n"
                                  " conduction-band-minima =" +
                                  k + "\n principal-axes-cb-masses =" + axes + "\n";
    // The input has a single material, so the number 5 leaves out the ternary whose end binary
    // needs the entry.
    const std::string elsewhere = " apply-to-material-numbers = 5\n";
    const std::string differ =
        L("Number of euquivalent minima attached to conduction bands differ for binaries");
    const std::vector<material> alloy = {{2, "Al(x)Ga(1-x)As"}};
    struct row {
        std::string input;
        std::vector<std::string> body; // none: the run goes on
        // If false, only the given first lines are compared, which is enough where the rest of a
        // report is covered by another row.
        bool whole = true;             // else the first lines of the report
    };
    // The rows with fewer L minima show when the two ends are compared: with a GaAs entry, even
    // one that gives only a phonon energy, the run stops, and without one it goes on. The number
    // of bands is compared when the GaAs entry gives it, so 1 against the three of AlAs stops and
    // 3 does not. The 7 in the apply-to-material-numbers report counts through the whole input:
    // four lines of the ternary entry, then keyword, type and list.
    const std::vector<row> rows = {
        {binary_entry("AlAs", " conduction-band-masses = 1d0 2d0 3d0\n"),
         {L(" Number of conduction band masses in the input file are inconsistent"),
          L(" with the default type you've chosen. To specify a different number", 68),
          L(" of conduction bands you must specify a material type which is not", 68),
          L(" known as a default type. In case you've simply forgotten to specify"),
          L(" a number, correct the input file.", 68), L(" material type   : Al(x)Ga(1-x)As"),
          L(" material type   : AlAs"), L(" Numbers expected: ") + I(9), L(" Numbers found   : ") + I(3),
          L(" Line number     : ") + I(3)}},
        {binary_entry("GaAs", " conduction-bands = 1\n"),
         {L("Number of conduction bands of binaries for ternary differ!"), L("Material Number = ") + I(1)}},
        {binary_entry("GaAs", " conduction-bands = 3\n"), {}},
        {binary_entry("AlAs", two_l_minima) + binary_entry("GaAs", " LO-phonon-energy = 0.04d0\n"),
         {differ, L("which constitute ternary!"), L("Material Number = ") + I(1)}},
        {binary_entry("AlAs", two_l_minima), {}},
        {binary_entry("AlAs", two_bands) + binary_entry("GaAs", " LO-phonon-energy = 0.04d0\n"),
         {differ},
         false},
        {ternary_entry("Al(x)Ga(1-x)As", " binary(x) = MyBinary\n"),
         {L(" You specified a nondefault type material, so give me the numbers", 68),
          L(" for it. What I know is:", 68), L(" material model  : ternary-zb-default"),
          L(" material type   : Al(x)Ga(1-x)As"), L(" material name   : Al(x)Ga(1-x)As"),
          L(" Currently I need input for:", 68), L(" keyword   : $binary-zb-default"),
          L(" specifier : binary-type"), L(" Last line examined (might be meaningless)  : ") + I(-1)}},
        {ternary_entry("Al(x)Ga(1-x)As", " binary(x) = MyBinary\n") + binary_entry("MyBinary", elsewhere),
         {L(" You specified a nondefault binary type material as a constituent", 67),
          L(" of a ternary type material. However, you do not apply it to the", 68),
          L(" material number which corresponds to that ternary. Give me the", 68),
          L(" correct material number. Don`t sleep while typing your input file", 68), L(" entries.", 10),
          L(" material model  : ternary-zb-default"), L(" material type   : Al(x)Ga(1-x)As"),
          L(" material name   : Al(x)Ga(1-x)As"), L(" binary   name   : MyBinary"),
          L(" Currently I need input for:", 68), L(" keyword   : $binary-zb-default"),
          L(" specifier : apply-to-material-numbers"),
          L(" Last line examined (might be meaningless)  : ") + I(7)}},
        {ternary_entry("Al(x)Ga(1-x)As", " binary(1-x) = MyBinary\n") + binary_entry("MyBinary", elsewhere),
         {L(" You specified a nondefault binary type material as a constituent", 68)},
         false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.input);
        reset_state();
        const auto r = apply(c.input, alloy);
        // An empty body stands for a run that must not stop, so there is no report to compare and
        // the loop goes on to the next row.
        if (c.body.empty()) {
            EXPECT_FALSE(r.stopped()) << r.out;
            continue;
        }
        expect_report(r, ternary_report(c.body), c.whole);
    }
    // Report 11 names binary(1-x) and its count.
    reset_state();
    // GaAs is the binary(1-x) of the alloy, so the wrong count is met in the second pass. AlAs has
    // no entry here and gets through the first one unchanged.
    auto r = apply(binary_entry("GaAs", " conduction-band-masses = 1d0 2d0 3d0\n"), alloy);
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" material type   : GaAs"))) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" Numbers expected: ") + I(9))) << r.out;
    // A ternary type neither the database nor the input knows: its end
    // binaries have no type, which the second pass cannot find.
    reset_state();
    // The input does have a binary entry, but its type GaAs cannot match an end binary without a
    // type. The report therefore asks for the binary-type although the entry itself is in order.
    r = apply(binary_entry("GaAs", gaas_masses), {{2, "MyAlloy"}});
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, L(" specifier : binary-type"))) << r.out;
}

// An end binary's entry may give the k-vectors and the principal axes
// without the numbers of minima: they are laid over the minima the record
// holds, the counts they were checked against.
TEST_F(ZbOverrides, EndBinaryMinimaWithoutTheirCounts) {
    // Eight minima, as the AlAs record holds 1, 4 and 3 of them. The running number stands in the
    // first vector component and in the last axis component, so each value found later names its
    // minimum.
    std::string k, axes;
    for (int m = 1; m <= 8; ++m) {
        k += " " + std::to_string(m) + "d0 0d0 0d0";
        axes += " 0d0 1d0 0d0 1d0 0d0 0d0 0d0 0d0 " + std::to_string(m) + "d0";
    }
    const auto r = apply(
        binary_entry("AlAs", " conduction-band-minima =" + k + "\n principal-axes-cb-masses =" + axes + "\n"),
        {{2, "Al(x)Ga(1-x)As"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& minima = mm::ternary_zb_dflt.at(0).binary_x.conduction_band_minima;
    ASSERT_EQ(minima.size(), 3u);
    // The entry does not give the counts, so the list must keep its size. Only the vectors and
    // axes in it are replaced.
    ASSERT_EQ(minima[1].valleys.size(), 4u);
    EXPECT_DOUBLE_EQ(minima[0].valleys[0].k_vector[0], 1.0);
    // The fourth minimum of the second band comes after the one of the first band, so it is the
    // fifth of the input. The last of the third band is number 1 + 4 + 3 = 8.
    EXPECT_DOUBLE_EQ(minima[1].valleys[3].k_vector[0], 5.0);
    EXPECT_DOUBLE_EQ(minima[2].valleys[2].k_vector[0], 8.0);
    EXPECT_EQ(minima[2].valleys[2].principal_axes,
              (std::array<std::array<double, 3>, 3>{{{0, 1, 0}, {1, 0, 0}, {0, 0, 8}}}));
}

// The reports of the database fill of an end binary, named after the
// database and numbered by the end binary.
TEST_F(ZbOverrides, ReportsOfTheDatabaseFillOfAnEndBinary) {
    // The number in the text is the count of minima, 3, which stays as it is in the database. The
    // rows spoil the degeneracy beside it.
    const std::string in_band_3 = L("Number of equivalent minima (=") + I(3) + " ) in conduction band ";
    struct row {
        // These two edit the text of the database, not the input. The fault is thus met while the
        // end binary is filled, before an override could correct it.
        std::string from, to, end;
        std::vector<std::string> body; // "line": the database line of `specifier`
        std::string specifier;
    };
    // Degeneracy 4 in the third conduction band does not fit 3 minima, which need 6; degeneracy 4
    // in the second valence band does not fit 1 minimum, which needs 2. Taking the first Varshni
    // value away leaves 5 of 6. The same conduction edit is run for both ends, because each end
    // binary has reports of its own.
    const std::vector<row> rows = {
        {"conduction-band-degeneracies = 2 8 6",
         "conduction-band-degeneracies = 2 8 4",
         "binary(x)",
         {in_band_3, L("no. ") + I(3) + "  is inconsistent with the degeneracy of that band.",
          L("The degeneracy factor should differ only by a factor of 2 "),
          L("due to spin degeneracy from the number of equivalent minima."), L("Degeneracy: ") + I(4),
          L("Keyword    : $binary-zb-default"), L("Specifier  : number-of-minima-of-cband"), "line"},
         "number-of-minima-of-cband"},
        {"conduction-band-degeneracies = 2 8 6",
         "conduction-band-degeneracies = 2 8 4",
         "binary(1-x)",
         {in_band_3},
         ""},
        {"valence-band-degeneracies = 2 2 2",
         "valence-band-degeneracies = 2 4 2",
         "binary(1-x)",
         {L("Number of equivalent minima (=") + I(1) + " ) in valence band ",
          L("no. ") + I(2) + "  is inconsistent with the degeneracy of that band.",
          L("The degeneracy factor should differ only by a factor of 2 "),
          L("due to spin degeneracy from the number of equivalent minima."), L("Degeneracy: ") + I(4)},
         ""},
        {"varshni-parameters = 0.000276d0",
         "varshni-parameters =",
         "binary(x)",
         {L("Unexpected number of parameters for Varshni parameters in", 58),
          L("ternary zincblende structure.", 33), L("Keyword    : $binary-zb-default"),
          L("Specifier  : varshni-parameters"), "line", L("Number of parameters found    = ") + I(5),
          L("Number of parameters expected = 6")},
         "varshni-parameters"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.from + " " + c.end);
        expect_database_fill_report("InAs", {{c.from, c.to}}, "Al(x)Ga(1-x)As", c.end, c.body, c.specifier);
    }
}

// The numbers without a report of their own print the frame alone or with
// the undefined-call line.
TEST_F(ZbOverrides, NumbersWithoutAReport) {
    // The numbers up to 82 in this list print the bare frame, even 0 and -1, and the ones above
    // add the undefined-call line. The list leaves out 100 and 101, which have reports of their
    // own.
    for (const int number : {10, 19, 20, 0, -1, 83, 99, 102}) {
        SCOPED_TRACE(number);
        // The call of error ends the run, so it has to happen inside the capture, which hands back
        // the status and the printed text.
        const auto r = test_support::run_captured([number] {
            mm::zb_ternary_reader reader;
            reader.error(number);
        });
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> want = ternary_report({});
        if (number > 82) want.push_back(L("Undefined call to SUBROUTINE ERROR :=("));
        EXPECT_EQ(lines(r.out), want);
    }
    const auto r = test_support::run_captured([] {
        mm::zb_binary_reader reader;
        // The frame of the binary reader carries the number, unlike the frame of the ternary
        // reader, so 41 is part of the expected text.
        reader.error(41);
    });
    EXPECT_EQ(lines(r.out), binary_report(41, {L("Undefined call to SUBROUTINE ERROR :=(")}));
}

// An end binary of a default type whose record holds no minima yet, and an
// entry without numbers of minima: nothing to build the minima from, so
// the counts report of its pass stops the run.
TEST_F(ZbOverrides, MinimaWithoutListsOrCountsStop) {
    // The alloy brings in the input with its GaAs entry, but the end binaries of the global record
    // are not used. The loop below passes a record of its own, which is the only way here to have
    // a known type without minima.
    prepare(binary_entry("GaAs", " LO-phonon-energy = 0.04d0\n"), {{2, "Al(x)Ga(1-x)As"}});
    struct failure {
        int number;
    };
    // Replaces the printed report and the end of the run by an exception that carries the number.
    // Since error is declared noreturn, it may not simply come back to its caller, and throwing
    // keeps to that.
    struct test_reader final : sq3::material_models::overrides::reader {
        [[noreturn]] void error(int number) override { throw failure{number}; }
    };
    for (const auto s : {mm::overrides::binary_x, mm::overrides::binary_1mx}) {
        test_reader reader;
        // A fresh record for each pass, with the type set and every list empty. The type has to
        // match the entry, while the empty lists leave nothing over which minima could be laid.
        sq3::type_binary_zb_dflt empty;
        empty.binary_type = "GaAs";
        sq3::block_entries::entries e("$binary-zb-default");
        // Has to succeed before the entry can be applied, as it looks for the entry of the type
        // GaAs through e, which is then passed on.
        ASSERT_TRUE(mm::overrides::find_first(reader, e, "binary-type", "GaAs"));
        // Stays 0 if no report is raised, which matches neither expected number, so a pass that
        // runs through without a stop fails the test.
        int number = 0;
        try {
            mm::overrides::apply_binary_entry<sq3::type_binary_zb_dflt>(
                reader, e, empty, mm::overrides::zb_binary_rows, {}, s,
                mm::overrides::binary_entry_numbers.at(s), false);
        } catch (const failure& f) {
            number = f.number;
        }
        // The two passes share the code but not the numbers: the same failure is 22 for binary(x)
        // and 38 for binary(1-x), taken from the table entry of the pass.
        EXPECT_EQ(number, s == mm::overrides::binary_x ? 22 : 38);
    }
}
