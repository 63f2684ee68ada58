// The material parameter records: numbering and allocation, the bowing
// interpolation, the four default readers with their messages, and the
// content of the shipped database.
#include "sq3_reader_fixture.hpp"

#include "input_parser/block_entries.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include "input_parser/text_util.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mm = sq3::material_models;
namespace info = sq3::module_type_material_info;
using sq3::materialinterpolation::interpolateinclbowing;
using sq3::materialinterpolation::interpolateinclbowingv;

namespace {

// An integer item of a free-format line: one blank, then 11 columns.
std::string I(int n) {
    // The width 11 is a minimum, but the longest int, -2147483648, has exactly 11 characters, so
    // the text is 12 characters long for every int and fits the buffer. I(5) is eleven blanks and
    // then the 5; messages are compared exactly, so these blanks count.
    char b[32];
    std::snprintf(b, sizeof b, " %11d", n);
    return b;
}

// One material of the input. The kind becomes its material_model_number: 1 for a zincblende
// binary, 2 for a zincblende ternary, 3 for a wurtzite binary, 4 for a wurtzite ternary. The type
// is the name looked up in the database.
struct material {
    int kind;
    std::string type;
};

// Tests edit the in-memory texts db and keys, list their materials and then call alloc(), which
// writes the texts to files and reads them back. An edit made after alloc() has no effect on that
// run. The framework builds a new object for each test, so edits do not leak between tests, but a
// loop inside one test has to reload db and call reset_state() itself.
class MaterialModelsTest : public sq3_reader_fixture {
  protected:
    std::string db = shipped_data_file("database.in");
    std::string keys = shipped_data_file("db_keys.in");

    // Replaces `from` by `to` in the entry that starts with `entry`.
    void change(const std::string& entry, const std::string& from, const std::string& to) {
        // Both searches take the first hit, and the second is not bounded by the end of the entry:
        // `from` must occur in the wanted entry, or a later entry would be edited. A failed
        // assertion here leaves only this helper, not the calling test.
        const auto at = db.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        const auto p = db.find(from, at);
        ASSERT_NE(p, std::string::npos) << from;
        db.replace(p, from.size(), to);
    }

    // Removes the line that holds `marker` in the entry that starts with `entry`.
    void remove_line(const std::string& entry, const std::string& marker) {
        // If the entry is absent, the inner search gives npos, the outer search then starts past
        // the end and also gives npos, so the one assertion below covers both cases.
        const auto p = db.find(marker, db.find(entry));
        ASSERT_NE(p, std::string::npos) << marker;
        // The cut runs from the newline before the line up to, but not including, the newline that
        // ends it, so the neighbouring lines stay separate. The marker therefore has to stand
        // below the first line of the text.
        const auto begin = db.rfind('\n', p);
        db.erase(begin, db.find('\n', p) - begin);
    }

    // The database line of `specifier` in the entry that starts with `entry`.
    int line_of(const std::string& entry, const std::string& specifier) const {
        // The result follows the current state of db: newlines before the hit, plus one. Tables
        // that call this before an edit stay right only because their edits keep the number of
        // lines above the specifier. The search also matches the tail of a longer specifier, so
        // the first hit after the entry line has to be the wanted one.
        const auto p = db.find(specifier + " =", db.find(entry));
        return 1 + static_cast<int>(std::count(db.begin(), db.begin() + static_cast<long>(p), '\n'));
    }

    // Replaces the whole material list. Numbers run from 1 in list order and the names follow
    // them, so the third item is "material3" whatever its kind.
    void materials(const std::vector<material>& list) {
        info::material_info.clear();
        int n = 0;
        for (const auto& m : list) {
            sq3::type_material_info r;
            r.material_number = ++n;
            r.material_name = "material" + std::to_string(n);
            r.material_type = m.type;
            r.material_model_number = m.kind;
            info::material_info.push_back(r);
        }
    }

    // Parses the database and runs alloc_mat_models.
    test_support::captured alloc() {
        // Both files are rewritten on each call, so the run sees the latest edits of db and keys.
        write("db_keys.in", keys);
        write("test.db", db);
        const auto parsed =
            test_support::run_captured([] { sq3::d_read_and_analyze_input("test.db", true); });
        // The parse is expected to succeed even for edited databases, because the errors under
        // test belong to the allocation step. This is an EXPECT since an ASSERT cannot be used in
        // a function that returns a value. The outcome of the allocation is left to the caller to
        // judge.
        EXPECT_FALSE(parsed.stopped()) << parsed.out;
        return test_support::run_captured([] { sq3::alloc_mat_models(); });
    }

    // The lines of a message from the reader's header on.
    static std::vector<std::string> message(const test_support::captured& r) {
        // Output printed before the header is dropped, so tests can compare the message as a
        // whole. Without a header the result is empty, which makes such a comparison fail instead
        // of passing by accident.
        auto all = lines(r.out);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(" ERROR detected in SUBROUTINE ", 0) == 0) return {all.begin() + i, all.end()};
        return {};
    }
};

// These strings locate an entry by its type line. The closing newline keeps a longer type name
// from matching, and it requires that nothing follows the name on that line. Searches for other
// specifiers start from here, so they find only what stands below the type line.
constexpr const char* gaas = " binary-type = GaAs\n";
constexpr const char* alas = " binary-type = AlAs\n";
constexpr const char* gan = " binary-type = GaN\n";
constexpr const char* algaas = " ternary-type = Al(x)Ga(1-x)As\n";
constexpr const char* algan = " ternary-type = Al(x)Ga(1-x)N\n";

} // namespace

TEST(MaterialInterpolation, EndsAndMiddleWithBowing) {
    // The weight x belongs to the first argument: x = 1 gives a and x = 0 gives b. In the middle
    // the bowing lowers the mean by c/4: 2.309 - 0.0665 = 2.2425. A wrong sign would give 2.3755,
    // and swapped ends would fail the first two rows.
    const double a = 1.519, b = 3.099, c = 0.266;
    struct row {
        double x, expected;
    };
    for (const row r : {row{1.0, a}, row{0.0, b}, row{0.5, (a + b) / 2 - c / 4}}) {
        EXPECT_DOUBLE_EQ(interpolateinclbowing(r.x, a, b, c), r.expected) << r.x;
        // The second element doubles all three inputs. The formula is linear in them, so the
        // result has to double too, which shows that each element uses its own a, b and c.
        const auto v = interpolateinclbowingv(r.x, {a, 2 * a}, {b, 2 * b}, {c, 2 * c});
        ASSERT_EQ(v.size(), 2u);
        EXPECT_DOUBLE_EQ(v[0], r.expected);
        EXPECT_DOUBLE_EQ(v[1], 2 * r.expected);
    }
    // Empty lists have to give an empty list, so a record without values can be interpolated as
    // well.
    EXPECT_TRUE(interpolateinclbowingv(0.3, {}, {}, {}).empty());
}

TEST_F(MaterialModelsTest, MaterialsAreNumberedWithinTheirKinds) {
    // The kinds are mixed on purpose. Counting within each kind gives 1 for the first zincblende
    // binary, 1 for the ternary, 2 for the second zincblende binary, 1 for the wurtzite binary and
    // 3 for the third zincblende binary. A single running count would give 1 to 5.
    materials({{1, "GaAs"}, {2, "Al(x)Ga(1-x)As"}, {1, "AlAs"}, {3, "GaN"}, {1, "InAs"}});
    const auto r = alloc();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(mm::material_to_nth_model, (std::vector<int>{1, 1, 2, 1, 3}));
    for (std::size_t n = 0; n < 5; ++n)
        EXPECT_EQ(info::material_info[n].nth_model, mm::material_to_nth_model[n]);
    EXPECT_EQ(mm::binary_zb_dflt.size(), 3u);
    EXPECT_EQ(mm::ternary_zb_dflt.size(), 1u);
    EXPECT_EQ(mm::binary_wz_dflt.size(), 1u);
    EXPECT_TRUE(mm::ternary_wz_dflt.empty());
    // Each record is its material's: names from the material, values from its entry.
    EXPECT_EQ(mm::binary_zb_dflt[1].binary_type, "AlAs");
    // Index 1 among the zincblende binaries is the third material of the list, so the name shows
    // that the record was filled from the right material and not from the one at the same index.
    EXPECT_EQ(mm::binary_zb_dflt[1].material_name, "material3");
    EXPECT_EQ(mm::binary_zb_dflt[2].binary_type, "InAs");
    EXPECT_DOUBLE_EQ(mm::binary_zb_dflt[2].conduction_band_masses[0], 0.026);
    // A ternary owns its two end binaries, named from "$default-materials".
    const auto& t = mm::ternary_zb_dflt[0];
    EXPECT_EQ(t.binary_x.binary_type, "AlAs");
    EXPECT_EQ(t.binary_1mx.binary_type, "GaAs");
    EXPECT_EQ(t.binary_x.material_name, "AlAs");
    EXPECT_DOUBLE_EQ(t.binary_x.conduction_band_masses[0], 0.15);
    EXPECT_DOUBLE_EQ(t.binary_1mx.conduction_band_masses[0], 0.067);
    // The sum is 0.266. The end binaries above have their own values, 0.15 for AlAs and 0.067 for
    // GaAs, which also shows that x and 1-x are not exchanged.
    EXPECT_DOUBLE_EQ(t.bow_cb_energies[0], -0.127 + 1.310 * 0.3);
}

TEST_F(MaterialModelsTest, OnlyTheListedKindsGetRecords) {
    // The two replacements delete whole lines, newline included, so the database lists only models
    // 1 and 2. The text has to match the shipped file blank for blank; change() fails the test if
    // it does not.
    change("$default-material-models",
           " material-model = wz-binary    material-model-number = 3   needs-alloy-function = .FALSE.   "
           "alloy-function-type = 0\n",
           "");
    change("$default-material-models",
           " material-model = wz-ternary   material-model-number = 4   needs-alloy-function = .TRUE.    "
           "alloy-function-type = 1\n",
           "");
    // Only kinds that are still listed may be used here. The wurtzite lists have to end up empty
    // without stopping the run.
    materials({{1, "GaAs"}, {2, "In(x)Ga(1-x)As"}});
    const auto r = alloc();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(mm::binary_zb_dflt.size(), 1u);
    EXPECT_EQ(mm::ternary_zb_dflt.size(), 1u);
    EXPECT_TRUE(mm::binary_wz_dflt.empty());
    EXPECT_TRUE(mm::ternary_wz_dflt.empty());
}

// The Varshni count in each reader: 6 values pass, 5 stop with the reader's
// number and wording; in a ternary reader the binary under check is named.
TEST_F(MaterialModelsTest, VarshniCountInEveryReader) {
    struct row {
        material m;
        const char* entry;
        std::vector<std::string> head; // after the header line
        std::string reader;
    };
    const std::vector<row> rows = {
        {{1, "GaAs"},
         gaas,
         {" Unexpected number of parameters for Varshni parameters in", " binary zincblende structure."},
         "default_zb_binary_models"},
        {{3, "GaN"},
         gan,
         {" Unexpected amount of numbers for parameters of Varshni ", " parameters in wurtzite structure."},
         "default_wz_binary_models"},
        {{2, "Al(x)Ga(1-x)As"},
         gaas,
         {" Problems with binary : GaAs", " Unexpected number of parameters for Varshni parameters in ",
          " ternary zincblende structure. "},
         "default_zb_ternary_models"},
        {{4, "Al(x)Ga(1-x)N"},
         gan,
         {" Problems with binary : GaN", " Unexpected number of parameters for Varshni parameters in ",
          " ternary wurtzite structure. "},
         "default_wz_ternary_models"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.reader);
        // Each row starts from the shipped text again, because the edit below would otherwise
        // carry over to the next reader.
        db = shipped_data_file("database.in");
        reset_state();
        materials({c.m});
        // The first pass uses the unedited entry and shows that six values are accepted, so the
        // stop in the second pass can only come from the removed value. The state is reset in
        // between because this pass has already filled the records.
        ASSERT_FALSE(alloc().stopped());
        reset_state();
        materials({c.m});
        const auto at = db.find("varshni-parameters = ", db.find(c.entry));
        const auto end = db.find("  !", at);
        // The text runs from the specifier to the two blanks before the trailing comment. Cutting
        // it at its last blank drops the sixth value and leaves five, with the line count
        // unchanged.
        const std::string six = db.substr(at, end - at);
        change(c.entry, six, six.substr(0, six.rfind(' ')));
        const auto r = alloc();
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> expected = {" ERROR detected in SUBROUTINE " + c.reader + "!"};
        expected.insert(expected.end(), c.head.begin(), c.head.end());
        // A ternary reader checks the lists of its end binaries, so kind 2 reports the binary
        // block of zincblende and kind 4 that of wurtzite, not the ternary block.
        const std::string keyword = c.m.kind <= 2 ? "$binary-zb-default" : "$binary-wz-default";
        for (const std::string& l :
             {" Keyword    : " + keyword, std::string(" Specifier  : varshni-parameters"),
              " Data were taken from database at line no. " + I(line_of(c.entry, "varshni-parameters")),
              " Number of parameters found    = " + I(5), std::string(" Number of parameters expected = 6")})
            expected.push_back(l);
        EXPECT_EQ(message(r), expected) << r.out;
        // The message fills the last lines of the output, so this index is the line just before
        // the header: a separator of two blanks that message() cuts off.
        EXPECT_EQ(lines(r.out).at(lines(r.out).size() - expected.size() - 1), "  ");
    }
}

TEST_F(MaterialModelsTest, MinimaCountMessageSpacing) {
    // With two bands and one minima count, the two numbers in the message differ, so exchanged
    // values would be noticed. The shipped entry has three bands and the counts 1 4 3.
    change(gaas, "conduction-bands = 3", "conduction-bands = 2");
    change(gaas, "number-of-minima-of-cband = 1 4 3", "number-of-minima-of-cband = 1");
    materials({{1, "GaAs"}});
    const auto r = alloc();
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(
        message(r),
        (std::vector<std::string>{
            " ERROR detected in SUBROUTINE default_zb_binary_models!",
            " Expected number of values for equivalent minima in each",
            " conduction band differs from the number of bands.", " I need a number for each band.",
            " I have " + I(2) + "  bands, but know only for " + I(1) + "  of",
            " it the number of equivalent minima attached to them.", " Keyword    : $binary-zb-default",
            " Specifier  : number-of-minima-of-cband",
            " Data were taken from database at line no. " + I(line_of(gaas, "number-of-minima-of-cband"))}));
}

// The ternary's own bowing lists name its binary(1-x) and the ternary; the
// checks of an end binary take the numbers of the end binary they read.
TEST_F(MaterialModelsTest, TernaryMessagesNameTheBinaryUnderCheck) {
    struct row {
        const char* entry;
        std::string from, to;
        std::vector<std::string> expected_start;
    };
    // The line numbers are taken while db is still unedited. They stay valid because each edit
    // changes values within one line. The first row has one value too many, 5 instead of 4, so a
    // list that is too long has to stop as well. In the last row band 3 has 3 minima and needs the
    // degeneracy 6, but gets 4.
    const std::vector<row> rows = {
        {algaas,
         "bow-6x6kp-parameters = 0d0 0d0 0d0 0d0",
         "bow-6x6kp-parameters = 0d0 0d0 0d0 0d0 0d0",
         {" ERROR detected in SUBROUTINE default_zb_ternary_models!", " Problems with binary : GaAs",
          " Ternary type         : Al(x)Ga(1-x)As", " Unexpected number of parameters for 6x6kp model in    ",
          " ternary zincblende structure.    ", " Keyword    : $ternary-zb-default",
          " Specifier  : bow-6x6kp-parameters",
          " Data were taken from database at line no. " + I(line_of(algaas, "bow-6x6kp-parameters")),
          " Number of parameters found    = " + I(5), " Number of parameters expected = " + I(4)}},
        // binary(1-x) is GaAs: message 5, the conduction minima count.
        {gaas,
         "number-of-minima-of-cband = 1 4 3",
         "number-of-minima-of-cband = 1 4",
         {" ERROR detected in SUBROUTINE default_zb_ternary_models!", " Problems with binary : GaAs",
          " Expected number of values for equivalent minima in each"}},
        // binary(x) is AlAs: message 1, the same words.
        {alas,
         "number-of-minima-of-cband = 1 4 3",
         "number-of-minima-of-cband = 1 4",
         {" ERROR detected in SUBROUTINE default_zb_ternary_models!", " Problems with binary : AlAs",
          " Expected number of values for equivalent minima in each"}},
        // A degeneracy of binary(x) that is not twice its minima.
        {alas,
         "conduction-band-degeneracies = 2 8 6",
         "conduction-band-degeneracies = 2 8 4",
         {" ERROR detected in SUBROUTINE default_zb_ternary_models!", " Problems with binary : AlAs",
          " Number of equivalent minima (=" + I(3) + " ) in conduction band ",
          " no. " + I(3) + "  is inconsistent with the degeneracy of that band."}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.to);
        db = shipped_data_file("database.in");
        reset_state();
        change(c.entry, c.from, c.to);
        materials({{2, "Al(x)Ga(1-x)As"}});
        const auto r = alloc();
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        const auto m = message(r);
        // The size is checked first because the next line forms a range of that length from the
        // start of the message. Only the start is compared; the rows leave out the tail of some
        // messages.
        ASSERT_GE(m.size(), c.expected_start.size()) << r.out;
        EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + static_cast<long>(c.expected_start.size())),
                  c.expected_start)
            << r.out;
    }
}

// What the database cannot be trusted to hold: each stops with a message
// that names the place, never leaving a record half read. A type the
// database does not know keeps its names through the fill (the input may
// describe it) and stops once the records are required to be filled.
TEST_F(MaterialModelsTest, InconsistentEntriesStopWithALocatedMessage) {
    // An empty `from` means that the database stays as shipped and the fault lies in the material
    // itself. The printed lines are looked up one by one, so their order is not checked here.
    struct row {
        std::string name;
        material m;
        const char* entry;
        std::string from, to;
        std::vector<std::string> lines; // every one must be printed
        bool when_required = false;     // by require_filled_records, not by the fill
    };
    // The valence energy row puts two values and a comment sign in front of the shipped values,
    // which turns those into a comment and leaves two values for three bands. The bowing row
    // removes one of three values, so it no longer matches the list of the end binaries.
    const std::vector<row> rows = {
        {"unknown type",
         {1, "NoSuchType"},
         gaas,
         "",
         "",
         {" No database entry matches the material type of this material.", " Material type : NoSuchType",
          " Keyword       : $binary-zb-default", " Specifier     : binary-type"},
         true},
        {"unknown ternary type",
         {4, "NoSuchAlloy"},
         gan,
         "",
         "",
         {" Material type : NoSuchAlloy", " Keyword       : $ternary-wz-default",
          " Specifier     : ternary-type"},
         true},
        {"unknown end binary",
         {2, "Al(x)Ga(1-x)As"},
         algaas,
         "binary(x) = AlAs",
         "binary(x) = AlAsX",
         {" No database entry matches an end binary of this ternary material.", " Binary type   : AlAsX",
          " Keyword       : $binary-zb-default"},
         true},
        {"short degeneracy list",
         {1, "GaAs"},
         gaas,
         "conduction-band-degeneracies = 2 8 6",
         "conduction-band-degeneracies = 2 8",
         {" Too few values for the number of conduction bands.", " Number of bands        = " + I(3),
          " Number of values found = " + I(2), " Specifier  : conduction-band-degeneracies"}},
        {"short valence energy list",
         {3, "GaN"},
         gan,
         "valence-band-energies = ",
         "valence-band-energies = 0d0 0d0 ! ",
         {" Too few values for the number of valence bands.", " Specifier  : valence-band-energies"}},
        {"bowing list of another length",
         {2, "Al(x)Ga(1-x)As"},
         algaas,
         "bow-elastic-constants = 0d0 0d0 0d0",
         "bow-elastic-constants = 0d0 0d0",
         {" The bowing list has another length than the list it bows.",
          " Number of bowing values      = " + I(2), " Keyword    : $ternary-zb-default",
          " Specifier  : bow-elastic-constants",
          " Data were taken from database at line no. " + I(line_of(algaas, "bow-elastic-constants"))}},
        {"end binaries with different band counts",
         {2, "Al(x)Ga(1-x)As"},
         alas,
         "conduction-bands = 3",
         "conduction-bands = 2",
         {" The two end binaries of the ternary have different numbers of bands.",
          " Specifier  : binary(1-x)"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        db = shipped_data_file("database.in");
        reset_state();
        if (!c.from.empty()) change(c.entry, c.from, c.to);
        // Changing the band count alone would trip the checks inside AlAs before the two binaries
        // are compared. The minima counts are cut to two and the lines of the third band are
        // removed by their comments. The degeneracies keep three values, and the run is expected
        // to get past them.
        if (c.name == "end binaries with different band counts") {
            // Two conduction bands, Gamma and L, consistent in themselves.
            change(alas, "number-of-minima-of-cband = 1 4 3", "number-of-minima-of-cband = 1 4");
            remove_line(alas, "! Gamma; L; X (2 pi/a)");
            remove_line(alas, "  ! X\n");
        }
        materials({c.m});
        auto r = alloc();
        // For these rows the fill has to succeed with the record left unfilled, and the stop comes
        // from the second call. Its output replaces the first, so the expected lines must be
        // printed by require_filled_records.
        if (c.when_required) {
            ASSERT_FALSE(r.stopped()) << r.out;
            r = test_support::run_captured([] { mm::require_filled_records(); });
        }
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        for (const std::string& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    }
}

// A value the reader needs and the entry lacks is reported with its place.
TEST_F(MaterialModelsTest, MissingValueIsReported) {
    // The specifier is made optional in the key file, so that its absence passes the parser and is
    // left for the reader to report. Without this edit the test would not be about the reader.
    const std::string required = "Luttinger-parameters double_array required";
    const auto p = keys.find(required);
    ASSERT_NE(p, std::string::npos);
    keys.replace(p, required.size(), "Luttinger-parameters double_array optional");
    remove_line(gaas, "  Luttinger-parameters = ");
    materials({{1, "GaAs"}});
    const auto r = alloc();
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Could not find a required value in the database entry.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Specifier  : Luttinger-parameters")) << r.out;
}

// Every entry of the shipped database, read through its reader, holds
// values that the accessors can use.
TEST_F(MaterialModelsTest, EveryDatabaseEntryIsConsistent) {
    // The files are written and parsed here instead of through alloc(), because the material list
    // is built from the parsed entries and has to exist before the allocation runs.
    write("db_keys.in", keys);
    write("test.db", db);
    {
        // The capture swallows the output of the parse and ends with this block, before the later
        // runs set up their own.
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
    }
    std::vector<material> all;
    const std::vector<std::pair<std::string, std::pair<int, std::string>>> kinds = {
        {"$binary-zb-default", {1, "binary-type"}},
        {"$ternary-zb-default", {2, "ternary-type"}},
        {"$binary-wz-default", {3, "binary-type"}},
        {"$ternary-wz-default", {4, "ternary-type"}}};
    for (const auto& [keyword, kind] : kinds) {
        // next() has to be called before the first get(), and it ends the loop when no entry is
        // left. Database order is kept, which is why the first zincblende record can be checked as
        // GaAs further down.
        for (sq3::block_entries::entries e(keyword, sq3::block_entries::source::database); e.next();) {
            std::string type;
            ASSERT_TRUE(e.get(kind.second, type)) << keyword;
            // The trailing blanks are cut off so that the name can be compared and looked up as
            // plain text.
            all.push_back({kind.first, std::string(sq3::input_parser::rtrim(type))});
        }
    }
    // Eleven zincblende semiconductors and the electrolyte.
    EXPECT_EQ(all.size(), 12u + 6u + 3u + 3u);
    materials(all);
    // The database is already parsed, so only the allocation is run. One stop here means that some
    // shipped entry fails the checks of its reader.
    const auto r = test_support::run_captured([] { sq3::alloc_mat_models(); });
    ASSERT_FALSE(r.stopped()) << r.out;

    // Checks one binary record. The number of elastic constants is 3 for zincblende and 5 for
    // wurtzite; the Luttinger list is null for wurtzite, which skips that comparison. A failed
    // ASSERT leaves only this lambda, so the remaining records are still checked.
    auto check = [](const sq3::binary_record& b, std::size_t elastic, const std::vector<double>* luttinger) {
        SCOPED_TRACE(b.binary_type);
        EXPECT_EQ(b.static_dielectric_constants.size(), 3u);
        EXPECT_EQ(b.valence_bands, 3);
        // Side 0 is the conduction bands and side 1 the valence bands. Each band's degeneracy is
        // its number of minima times two for spin: minima 1 4 3 go with degeneracies 2 8 6.
        for (int side = 0; side < 2; ++side) {
            const auto& d = side ? b.valence_band_degeneracies : b.conduction_band_degeneracies;
            const auto& m = side ? b.number_of_minima_of_vband : b.number_of_minima_of_cband;
            ASSERT_EQ(d.size(), m.size());
            for (std::size_t i = 0; i < d.size(); ++i)
                EXPECT_EQ(d[i], 2 * m[i]);
        }
        EXPECT_LE(b.absolute_deformation_potentials_cbs.at(0), b.absolute_deformation_potential_vb);
        // The conditions below are the usual ones for a mechanically stable crystal. The cubic
        // order is C11, C12, C44, and the hexagonal order is C11, C12, C13, C33, C44, so the last
        // value is a shear constant in both. A list in another order would be likely to break one
        // of them.
        const auto& c = b.elastic_constants_values;
        ASSERT_EQ(c.size(), elastic);
        if (elastic == 3) {
            EXPECT_GT(c[0] + 2 * c[1], 0);
        }
        if (elastic == 5) {
            EXPECT_LT(2 * c[2] * c[2], (c[0] + c[1]) * c[3]);
        }
        EXPECT_GT(c.back(), 0);
        EXPECT_GT(c[0], std::abs(c[1]));
        // The 6x6 parameters and the Luttinger parameters are stored separately and have to
        // describe the same bands. For GaAs with 6.98, 2.06 and 2.93 the relations need L =
        // -16.22, M = -3.86 and N = -17.58: (16.22 + 7.72) / 3 - 1 = 6.98. The 1 is the
        // free-electron term.
        if (luttinger) {
            const auto& k = b.kp6x6_parameters;
            const double L = k.at(0), M = k.at(1), N = k.at(2);
            EXPECT_NEAR(-(L + 2 * M) / 3 - 1, luttinger->at(0), 1e-6);
            EXPECT_NEAR(-(L - M) / 6, luttinger->at(1), 1e-6);
            EXPECT_NEAR(-N / 6, luttinger->at(2), 1e-6);
        }
    };
    for (const auto& b : mm::binary_zb_dflt)
        check(b, 3, &b.luttinger_parameters);
    // Both end binaries are separate copies inside the ternary and are filled by the ternary
    // reader, so they are checked as well as the stand-alone binaries.
    for (const auto& t : mm::ternary_zb_dflt) {
        check(t.binary_x, 3, &t.binary_x.luttinger_parameters);
        check(t.binary_1mx, 3, &t.binary_1mx.luttinger_parameters);
    }
    for (const auto& b : mm::binary_wz_dflt)
        check(b, 5, nullptr);
    for (const auto& t : mm::ternary_wz_dflt) {
        check(t.binary_x, 5, nullptr);
        check(t.binary_1mx, 5, nullptr);
    }

    const auto& g = mm::binary_zb_dflt.at(0);
    ASSERT_EQ(g.binary_type, "GaAs");
    const double dso = g.kp6x6_parameters.at(3);
    EXPECT_NEAR(dso, 0.341, 1e-12);
    // The stored valence energy is the mean of the three valence bands. The upper edge lies a
    // third of the spin-orbit splitting above it, here 0.341 / 3 = 0.1137, and the gap of 1.519 is
    // measured from that edge.
    EXPECT_NEAR(g.conduction_band_energies.at(0) - (g.valence_band_energies.at(0) + dso / 3), 1.519, 1e-9);
    EXPECT_DOUBLE_EQ(g.varshni_parameters.at(0), 5.405e-4);
    EXPECT_DOUBLE_EQ(g.varshni_parameters.at(3), 204.0);
    EXPECT_DOUBLE_EQ(g.conduction_band_masses.at(0), 0.067);
    // The list has five values; only the first three are the Luttinger parameters compared here,
    // so the range stops after them.
    EXPECT_EQ(std::vector<double>(g.luttinger_parameters.begin(), g.luttinger_parameters.begin() + 3),
              (std::vector<double>{6.98, 2.06, 2.93}));
    EXPECT_DOUBLE_EQ(g.absolute_deformation_potential_vb, 1.16);
    EXPECT_DOUBLE_EQ(g.absolute_deformation_potentials_cbs.at(0), -7.17);
    // The L valleys: band 2 holds 4 minima, the first at (1/2, 1/2, 1/2).
    ASSERT_EQ(g.conduction_band_minima.at(1).valleys.size(), 4u);
    EXPECT_EQ(g.conduction_band_minima[1].valleys[0].k_vector, (std::array<double, 3>{0.5, 0.5, 0.5}));
    // The axis is stored without normalisation. It is perpendicular to the direction of the
    // valley: (1, -1, 0) times (1, 1, 1) is 0.
    EXPECT_EQ(g.conduction_band_minima[1].valleys[0].principal_axes[1], (std::array<double, 3>{1, -1, 0}));

    const std::vector<std::pair<std::string, double>> polarization = {{"GaN", -0.034}, {"AlN", -0.090}};
    for (const auto& [type, pz] : polarization) {
        // The pointer starts at the first record so that it is never null. If the type is not
        // found it stays there, and the assertion on the name after the loop reports it.
        const auto* w = &mm::binary_wz_dflt.front();
        for (const auto& b : mm::binary_wz_dflt)
            if (b.binary_type == type) w = &b;
        ASSERT_EQ(w->binary_type, type);
        EXPECT_EQ(w->pyro_polarization, (std::vector<double>{0.0, 0.0, pz})) << type;
    }
}

// The list-length messages of each reader, whole: its wording, the binary
// under check, the place and the counts.
TEST_F(MaterialModelsTest, ListLengthMessagesOfEveryReader) {
    // The expected message is put together as header, body, place and counts. The last two rows
    // leave the counts empty because their numbers are already part of the body.
    struct row {
        material m;
        const char* entry;
        std::string specifier;
        std::vector<std::string> body; // between the header and the place
        std::string keyword;
        std::vector<std::string> counts; // after the place
    };
    const std::string found = " Number of parameters found    = ";
    const std::string expected = " Number of parameters expected = ";
    // Each list loses exactly one value, so the found number is one below the expected one. For
    // the principal axes three minima need 3 * 3 * 3 = 27 numbers and 26 are left; for the valence
    // minima 3 * 3 = 9 are needed and 8 are left.
    const std::vector<row> rows = {
        {{1, "GaAs"},
         gaas,
         "6x6kp-parameters",
         {" Unexpected number of parameters for 6x6kp model in    ", " binary zincblende structure.    "},
         "$binary-zb-default",
         {found + I(3), expected + I(4)}},
        {{3, "GaN"},
         gan,
         "8x8kp-parameters",
         {" Unexpected number of parameters for 8x8kp model in    ", " wurtzite structure.    "},
         "$binary-wz-default",
         {found + I(12), expected + I(13)}},
        {{1, "GaAs"},
         gaas,
         "uniax-vb-deformation-potentials",
         {" Unexpected amount of numbers for parameters of uniaxial ",
          " valence band deformation potentials in zincblende structure."},
         "$binary-zb-default",
         {found + I(1), expected + I(2)}},
        {{1, "GaAs"},
         gaas,
         "Luttinger-parameters",
         {" Unexpected number of parameters for Luttinger parameters in", " binary zincblende structure."},
         "$binary-zb-default",
         {found + I(4), expected + I(5)}},
        {{2, "Al(x)Ga(1-x)As"},
         algaas,
         "bow-Luttinger-parameters",
         {" Problems with binary : GaAs", " Ternary type         : Al(x)Ga(1-x)As",
          " Unexpected number of parameters for Luttinger parameters in",
          " ternary zincblende structure.    "},
         "$ternary-zb-default",
         {found + I(4), expected + I(5)}},
        {{4, "Al(x)Ga(1-x)N"},
         algan,
         "bow-uniax-vb-deformation-pots",
         {" Problems with binary : GaN", " Ternary type         : Al(x)Ga(1-x)N",
          " Unexpected amount of numbers for parameters of uniaxial ",
          " valence band deformation potentials in wurtzite structure. "},
         "$ternary-wz-default",
         {found + I(5), expected + I(6)}},
        // An end binary of a wurtzite ternary: binary(x) is AlN.
        {{4, "Al(x)Ga(1-x)N"},
         " binary-type = AlN\n",
         "6x6kp-parameters",
         {" Problems with binary : AlN", " Unexpected number of parameters for 6x6kp model in    ",
          " ternary wurtzite structure.    "},
         "$binary-wz-default",
         {found + I(8), expected + I(9)}},
        {{3, "GaN"},
         gan,
         "valence-band-minima",
         {" Number of minima (=" + I(3) + " ) in valence bands ",
          " is inconsistent with the number of vector components,", " pointing to these minima!",
          " 3 vector components are expected for each minimum.", " Number of values found   : " + I(8),
          " Number of values expected: " + I(9)},
         "$binary-wz-default",
         {}},
        {{3, "GaN"},
         gan,
         "principal-axes-vb-masses",
         {" Total number of partially equivalent minima in valence", " bands is " + I(3),
          " I need 3 vectors as the principal axes of the mass tensor in",
          " each minumum. Each vector must be specified by 3 components,",
          " which means I need " + I(27) + "  numbers in total. However, the ",
          " amount of numbers in the database is " + I(26) + " ."},
         "$binary-wz-default",
         {}},
    };
    // The order matters: the reader is picked by position, kind minus one.
    const std::vector<std::pair<int, std::string>> readers = {{1, "default_zb_binary_models"},
                                                              {2, "default_zb_ternary_models"},
                                                              {3, "default_wz_binary_models"},
                                                              {4, "default_wz_ternary_models"}};
    for (const row& c : rows) {
        SCOPED_TRACE(c.specifier);
        db = shipped_data_file("database.in");
        reset_state();
        // The list without its last value.
        const auto at = db.find(c.specifier + " = ", db.find(c.entry));
        ASSERT_NE(at, std::string::npos);
        // The values end at the trailing comment or at the end of the line, whichever comes first.
        // If the line has no comment, the search may find one further down, and the newline then
        // wins; npos is the largest value, so it never wins over a real position.
        const auto end = std::min(db.find("  !", at), db.find('\n', at));
        // Removes the last blank before the end and the value behind it. The line itself remains,
        // so line_of() gives the right number after the edit.
        db.erase(db.rfind(' ', end - 1), end - db.rfind(' ', end - 1));
        materials({c.m});
        const auto r = alloc();
        ASSERT_TRUE(r.stopped()) << r.out;
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> want = {" ERROR detected in SUBROUTINE " +
                                         readers[static_cast<std::size_t>(c.m.kind - 1)].second + "!"};
        want.insert(want.end(), c.body.begin(), c.body.end());
        want.push_back(" Keyword    : " + c.keyword);
        want.push_back(" Specifier  : " + c.specifier);
        want.push_back(" Data were taken from database at line no. " + I(line_of(c.entry, c.specifier)));
        want.insert(want.end(), c.counts.begin(), c.counts.end());
        EXPECT_EQ(message(r), want) << r.out;
    }
}

// The last expectations entry stands; of two entries of one type the first
// is read.
TEST_F(MaterialModelsTest, DatabaseOrderDecidesBetweenEntries) {
    // A second expectations entry is inserted before the end of the block. It asks for 5 values of
    // the 6x6 model where GaAs has 4, so the run stops and the message shows which entry was used.
    // With the first entry in force the same list would pass.
    change("$zb-default-expectations", "$end_zb-default-expectations",
           " number-of-8x8kp-parameters = 6\n number-of-6x6kp-parameters = 5\n number-uniax-vb-def-pots = 2\n"
           "$end_zb-default-expectations");
    materials({{1, "GaAs"}});
    auto r = alloc();
    ASSERT_TRUE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Number of parameters expected = " + I(5))) << r.out;

    db = shipped_data_file("database.in");
    reset_state();
    // Position 15 is where the type name starts, after " binary-type = ", and both names have four
    // letters. GaAs and AlAs now share one type, and no ternary is in the list that would need the
    // old names.
    change("$binary-zb-default", gaas, std::string(gaas).replace(15, 4, "Twin"));
    change("$binary-zb-default", alas, std::string(alas).replace(15, 4, "Twin"));
    materials({{1, "Twin"}});
    r = alloc();
    ASSERT_FALSE(r.stopped()) << r.out;
    // 0.067 is the mass of the former GaAs entry. The former AlAs entry would give 0.15.
    EXPECT_DOUBLE_EQ(mm::binary_zb_dflt.at(0).conduction_band_masses.at(0), 0.067);
}
