// The material database file: which records it makes, the checks of its preparation, the conversions of the
// parameter groups and their dump lines, and the resolution of the alloys' constituents.
#include <gtest/gtest.h>

#include <filesystem>

#include "database_fixture.hpp"

using sq_test::has;
using sq_test::loadDatabase;

namespace {

// Two binaries and a ternary of them, the frame of most cases below.
const std::string pair = "binary_zb { name = \"AA\" valence = III_V mobility_constant { electrons { } } }\n"
                         "binary_zb { name = \"BB\" valence = III_V mobility_constant { electrons { } } }\n";

// One database text and what loading it must give. runCases takes the stop branch or the dump
// branch from the first character of stop, so dumped is never looked at in a case that expects a
// stop.
struct Case {
    const char* what;
    std::string text;
    // Dump lines wanted, or the message the load stops with (its last line).
    std::vector<std::string> dumped;
    // Must not be null, since runCases reads its first character. The text is searched for in the
    // whole output, so it may span several messages and then fixes their order as well.
    const char* stop;
};

// Loads each text into its own LoadedDatabase, so no records carry over from one case to the next.
// The return type has to stay void because ASSERT_FALSE leaves the function with a plain return.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const auto l = loadDatabase(c.text);
        if (*c.stop) {
            // EXPECT rather than ASSERT: a case that fails here is reported by its what text and
            // the loop still reaches the cases after it.
            EXPECT_TRUE(l.result.stopped) << c.what;
            EXPECT_TRUE(has(l.result.out, c.stop)) << c.what << "\n" << l.result.out;
            EXPECT_EQ(l.result.code, -1) << c.what;
            // openDatabase leaves dump empty after a stop, so there is nothing to compare.
            continue;
        }
        // An unexpected stop ends runCases at this case and the later ones are not run; without
        // the dump each wanted line would only fail again.
        ASSERT_FALSE(l.result.stopped) << c.what << "\n" << l.result.out;
        // The added newline closes the match, so "kp_8_bands/L: 1" is not satisfied by a value
        // such as 1.5. The start is not anchored. An entry with newlines inside asks for
        // consecutive lines, which ties "band/mass: 0.067" to its heading
        // "conduction_bands/Gamma:".
        for (const std::string& line : c.dumped)
            EXPECT_TRUE(has(l.dump, line + "\n")) << c.what << "\nwanted: " << line << "\n" << l.dump;
    }
}

} // namespace

TEST(Database, MissingFilesReportTheValidatorFirst) {
    const auto dir = test_support::fresh_dir("database_missing");
    // Neither path has been created, so both the database and the validator are absent and the
    // order of the two checks shows.
    const auto l = sq_test::openDatabase((dir / "none.in").string(), (dir / "nowhere").string());
    EXPECT_TRUE(l.result.stopped);
    // Equality over the whole output, not a search: a further message about the missing database
    // would fail it.
    EXPECT_EQ(l.result.out, "ERROR: Cannot find validator file '" +
                                (dir / "nowhere/syntax/database.val").string() + "' (Database::open)!\n");

    // A folder stands in for the database file. The install argument falls back to installFolder,
    // so the validator is found and the check of the database itself is reached.
    const auto folder = sq_test::openDatabase(dir.string());
    EXPECT_TRUE(has(folder.result.out, "ERROR: Cannot find database file '")) << folder.result.out;
}

TEST(Database, NamesAndResolution) {
    // Duplicate names are found without regard to letter case, yet constituents are looked up
    // exactly: "aa" does not find "AA". Constituents may come later in the text, and a quaternary
    // accepts the binaries of a ternary in either order: ternary23 joins BB and CC, and "CB" lists
    // CC first. Using "AB" as ternary13 fails because it joins AA and BB instead of AA and CC.
    runCases({
        {"names compared without letter case, the earlier one reported",
         "binary_zb { name = \"GaAs\" valence = III_V }\nternary_zb { name = \"gaas\" valence = III_V "
         "binary_x = \"GaAs\" binary_1_x = \"GaAs\" }\n",
         {},
         "ERROR: More than one material named 'GaAs' (Database::doPrepare)!"},
        {"a quaternary naming a ternary that comes after it",
         pair + "binary_zb { name = \"CC\" valence = III_V mobility_constant { electrons { } } }\n"
                "quaternary_zb { name = \"Q\" valence = III_V binary1 = \"AA\" binary2 = \"BB\" binary3 = "
                "\"CC\" "
                "ternary12 = \"AB\" ternary23 = \"CB\" ternary13 = \"CA\" }\n"
                "ternary_zb { name = \"AB\" valence = III_V binary_x = \"AA\" binary_1_x = \"BB\" }\n"
                "ternary_zb { name = \"CB\" valence = III_V binary_x = \"CC\" binary_1_x = \"BB\" }\n"
                "ternary_zb { name = \"CA\" valence = III_V binary_x = \"CC\" binary_1_x = \"AA\" }\n",
         {"name: Q", "binary1: AA", "ternary23: CB", "ternary13: CA", "binary_1_x: AA"},
         ""},
        {"ternary13 joining binary1 and binary2",
         pair + "binary_zb { name = \"CC\" valence = III_V }\n"
                "ternary_zb { name = \"AB\" valence = III_V binary_x = \"AA\" binary_1_x = \"BB\" }\n"
                "ternary_zb { name = \"CB\" valence = III_V binary_x = \"CC\" binary_1_x = \"BB\" }\n"
                "quaternary_zb { name = \"Q\" valence = III_V binary1 = \"AA\" binary2 = \"BB\" binary3 = "
                "\"CC\" "
                "ternary12 = \"AB\" ternary23 = \"CB\" ternary13 = \"AB\" }\n",
         {},
         "ERROR: Material 'Q': incompatible constituents (QuaternaryDb::checkConstituents)\n"
         "ERROR: Failed to check constituents of Material 'Q' (CompMaterialDb::setDependencies)!"},
        {"constituent names keep their letter case",
         pair + "ternary_zb { name = \"AB\" valence = III_V binary_x = \"aa\" binary_1_x = \"BB\" }\n",
         {},
         "ERROR: Constituent 'aa' for material 'AB' not found (CompMaterialDb::setDependencies)!"},
        {"every failing kind is written before the stop",
         pair + "bowing_zb { name = \"W\" valence = III_V }\n"
                "ternary2_zb { name = \"AB\" valence = III_V binary_x = \"W\" binary_1_x = \"BB\" "
                "bowing_x = \"AA\" bowing_1_x = \"W\" }\n",
         {},
         "ERROR: Constituent 'W' of material 'AB' is not a binary (TernaryBaseDb::checkConstituents)!\n"
         "ERROR: Constituent 'AA' of material 'AB' is not a set of bowing parameters "
         "(TernaryBaseDb::checkConstituents)!\n"},
        {"a zincblende ternary of a wurtzite binary",
         pair + "binary_wz { name = \"WZ\" valence = III_V }\n"
                "ternary_zb { name = \"AB\" valence = III_V binary_x = \"AA\" binary_1_x = \"WZ\" }\n",
         {},
         "ERROR: Constituent 'WZ' of material 'AB' has incompatible crystal structure"},
        {"an alloy model that a binary lacks",
         "binary_zb { name = \"AA\" valence = III_V }\n" +
             std::string("binary_zb { name = \"BB\" valence = III_V }\n") +
             "ternary_zb { name = \"AB\" valence = III_V binary_x = \"AA\" binary_1_x = \"BB\" "
             "mobility_masetti { } }\n",
         {},
         "ERROR: Material 'AB': not all mobility models have been defined for the constituents "
         "(CompMaterialDb::setDependencies)!"},
        {"binaries that disagree on the X valley",
         "binary_zb { name = \"AA\" valence = III_V conduction_bands { X { } } }\n"
         "binary_zb { name = \"BB\" valence = III_V conduction_bands { Delta { } } }\n"
         "ternary_zb { name = \"AB\" valence = III_V binary_x = \"AA\" binary_1_x = \"BB\" }\n",
         {},
         "ERROR: Material 'AB' has different band structure than constituent 'BB' "
         "(CompMaterialDb::setDependencies)!"},
    });
}

TEST(Database, ParameterGroups) {
    // The Luttinger numbers follow L = -(gamma1 + 4 gamma2) - 1 = -(6.98 + 8.24) - 1 = -16.22, M =
    // 2 gamma2 - gamma1 - 1 = -3.86, N = -6 gamma3 = -17.58 and kappa = (3 gamma3 + 2 gamma2 -
    // gamma1 - 2) / 3 = 1.31. An explicit g = 0 stays 0 and does not take the default. Long values
    // such as 2026.7874875661 rely on the 14 digits that openDatabase sets before printing.
    runCases({
        {"Luttinger parameters give L, M, N and kappa",
         "binary_zb { name = \"GaAs\" valence = III_V kp_6_bands { gamma1 = 6.98 gamma2 = 2.06 gamma3 = 2.93 "
         "} "
         "kp_8_bands { L = 1 M = 2 N = 3 kappa = 1.2 } }\n",
         {"kp_6_bands/L: -16.22", "kp_6_bands/M: -3.86", "kp_6_bands/N: -17.58", "kp_6_bands/kappa: 1.31",
          "kp_8_bands/L: 1", "kp_8_bands/kappa: 1.2"},
         ""},
        {"a given mass overrides the directional masses; g-factors default to the free electron's",
         "binary_zb { name = \"GaAs\" valence = III_V conduction_bands { Gamma { mass = 0.067 mass_l = 0.5 } "
         "L { mass_l = 1.9 mass_t = 0.0754 g = 0 } } }\n",
         {"conduction_bands/Gamma:\nband/mass: 0.067\nband/mass_l: 0.067\nband/mass_t: 0.067",
          "band/g_l: 2.0023193048",
          "conduction_bands/L:\nband/mass: 0\nband/mass_l: 1.9\nband/mass_t: 0.0754",
          "band/g: 0\nband/g_l: 0\nband/g_t: 0"},
         ""},
        {"units: angstrom, mobility, and the always-written groups",
         "binary_zb { name = \"GaAs\" valence = III_V lattice_consts { a = 5.65325 } "
         "mobility_constant { electrons { mumax = 8500 } } recombination { } }\n",
         {"lattice_consts/a: 0.565325", "mobility_constant/electrons:\nparameters/mumax: 2026.7874875661",
          "mobility_constant/holes:\nparameters/mumax: 0", "valence_bands/bandoffset: 0",
          "valence_bands/defpotentials: (0,0,0,0,0,0)", "valence_bands/delta: (0,0,0)"},
         ""},
        {"short vectors fill the leading components",
         "binary_wz { name = \"GaN\" valence = III_V valence_bands { defpotentials = [1, 2, 3, 4] "
         "delta = [0.01, 0.005] } }\n",
         {"valence_bands/defpotentials: (1,2,3,4,0,0)", "valence_bands/delta: (0.01,0.005,0)"},
         ""},
        {"a valence written with a hyphen",
         "binary_zb { name = \"GaAs\" valence = \"III-V\" }\n",
         {},
         "ERROR: No value assigned to key 'III-V'!"},
        {"a record without a name",
         "binary_zb { valence = III_V }\n",
         {},
         "Required object 'name' is missing."},
    });
}

TEST(Database, DumpShowsOnlyTheGivenModelGroups) {
    const auto l =
        loadDatabase("binary_zb { name = \"GaAs\" valence = III_V recombination { SRH { tau_n = 1e-9 } } "
                     "mobility_arora { holes { } } }\n");
    // Needed before the negative checks below: after a stop the dump is empty and they would pass
    // without testing anything.
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    EXPECT_TRUE(has(l.dump, "mobility_constant/electrons:"));
    // An empty group still counts as given, and its unset fields print as 0.
    EXPECT_TRUE(has(l.dump, "mobility_arora/holes:\nparameters/mumin: 0\n"));
    EXPECT_FALSE(has(l.dump, "mobility_masetti"));
    // The text ends before the number, so the converted lifetime is left unchecked.
    EXPECT_TRUE(has(l.dump, "recombination/SRH:\nSRH/tau_n:  "));
    EXPECT_FALSE(has(l.dump, "recombination/Auger:"));
    // The reference points into l.db and is valid only while l lives; an unknown name throws.
    const auto& gaas = l.material("GaAs");
    // A bit set, here with the Arora bit alone. Bit 1, the constant model, stays clear although
    // that group is printed, so the dump does not tell which models a record supports.
    EXPECT_EQ(gaas.mobilityModels, 4);
    EXPECT_EQ(gaas.recombinationModels, 1);
}

TEST(Database, TheCrystalComesFromTheListGroup) {
    // No record is called "a" or "t", so the load succeeds only as long as a quinternary's
    // constituents are not resolved.
    const auto l =
        loadDatabase("binary_wz { name = \"GaN\" valence = III_V }\n"
                     "binary_zb { name = \"GaAs\" valence = III_V }\n"
                     "quinternary32_zb { name = \"Q5\" valence = III_V binary_ad = \"a\" binary_bd = \"a\" "
                     "binary_cd = \"a\" binary_ae = \"a\" binary_be = \"a\" binary_ce = \"a\" "
                     "ternary_abd = \"t\" ternary_abe = \"t\" ternary_acd = \"t\" ternary_ace = \"t\" "
                     "ternary_bcd = \"t\" ternary_bce = \"t\" ternary_ade = \"t\" ternary_bde = \"t\" "
                     "ternary_cde = \"t\" }\n");
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    // ASSERT, because the lines below index the first three records directly.
    ASSERT_EQ(l.db->materials.size(), 3u);
    EXPECT_EQ(l.db->materials[0]->crystal, 1);
    EXPECT_EQ(l.db->materials[1]->crystal, 0);
    EXPECT_EQ(l.db->materials[2]->kind, 64);
    // A quinternary is read and printed, but it has no interpolation: any parameter asked of it stops.
    EXPECT_TRUE(has(l.dump, "name: Q5\n"));
    // The lookup runs inside the lambda too, but a wrong name would throw rather than give the
    // message expected below.
    const auto r = test_support::run_stopping([&] { l.material("Q5").pyroelectricConstant(0.1, 0.2, 0.3); });
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(has(r.out, "ERROR: Material 'Q5': parameters of quinternary alloys cannot be interpolated"))
        << r.out;
}
