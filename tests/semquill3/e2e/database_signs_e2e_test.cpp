// Database values of the wrong sign and the stops they lead to, by runs of
// the built program on shipped examples beside an edited copy of the
// database: a band mass of 0 or below is refused before anything reads the
// record, naming the material, the entry and its database line (before, a
// GaAs Gamma mass of -0.067 gave levels of -8019.6 eV and negative densities
// at exit 0, one of 0 an unplaced stop on a complex eigenfunction); a
// nonparabolicity below 0 and an a_c above a_v keep the set-up's own stop,
// now followed by where the values stand; a negative mobility of every
// model stops naming the model, the parameter and its line. Beside them the
// runs on the sound side of each bound.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct edit {
    std::string from, to;
};

// The number (from 1) of the first line at or after `anchor` that holds `text + " ="`.
int line_of(const std::string& file, const std::string& anchor, const std::string& text) {
    const auto lines = lines_of(file);
    const std::string start = anchor.ends_with('\n') ? anchor.substr(0, anchor.size() - 1) : anchor;
    bool after = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        after = after || lines[i].find(start) != std::string::npos;
        if (after && lines[i].find(text + " =") != std::string::npos) return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << "no line " << text << " after " << anchor;
    return 0;
}

class DatabaseSigns : public sq3_run_fixture {
  protected:
    DatabaseSigns() : sq3_run_fixture("e2e_database_signs_") {}

    const std::string database = test_support::shipped_data_file("database.in");

    // The example with its input edits, beside the database with its edits
    // (each made at its first place after `anchor`).
    test_support::run_result run_edited(const char* example, const std::vector<edit>& input,
                                        const std::vector<edit>& db = {}, const std::string& anchor = "") {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        for (const auto& e : input)
            text = test_support::replaced(text, e.from, e.to);
        std::string d = database;
        for (const auto& e : db) {
            const auto at = d.find(e.from, anchor.empty() ? 0 : d.find(anchor));
            if (at == std::string::npos) {
                ADD_FAILURE() << "no " << e.from << " after " << anchor;
                continue;
            }
            d.replace(at, e.from.size(), e.to);
        }
        test_support::write_file(dir / "database.in", d);
        fs::remove_all(dir / "output");
        return run(text);
    }

    // The lines of `out` in this order.
    static void expect_in_order(const std::string& out, const std::vector<std::string>& expected) {
        const auto lines = lines_of(out);
        std::size_t at = 0;
        for (const auto& e : expected) {
            while (at < lines.size() && lines[at] != e)
                ++at;
            EXPECT_LT(at, lines.size()) << "missing, or out of order: " << e << "\n"
                                        << test_support::ending(out);
        }
    }
};

constexpr const char* gaas = "binary-type = GaAs\n";
const std::string gamma_masses = "conduction-band-masses = 0.067d0 0.067d0 0.067d0";

// Masses of 0 or below in the records of a ternary's end binary, of a binary,
// of a wurtzite binary, of a wurtzite ternary's end binary (the AlN of the
// AlGaN barrier, which the device holds no binary of) and of the silicon of
// a classical current run (whose densities of states took the negative Gamma
// masses at exit 0); each stops before any solve, naming the first mass that
// is not positive.
TEST_F(DatabaseSigns, BandMassesOfZeroOrBelowStopBeforeTheSolveNamingTheirLine) {
    const struct {
        const char* example;
        std::string anchor, from, to, lines_after; // the edit of the database, after `anchor`
        std::string specifier;
        int value;       // the position of the first mass that is not positive
        std::string who; // the line before the place
    } rows[] = {
        {"qw_gaas_algaas_1d.in", gaas, gamma_masses, "conduction-band-masses = -0.067d0 -0.067d0 -0.067d0",
         "", "conduction-band-masses", 1,
         " Material 1 'Al(x)Ga(1-x)As' takes it from its binary(1-x) GaAs, whose value stands at:"},
        {"qw_gaas_algaas_1d.in", gaas, gamma_masses, "conduction-band-masses = 0.067d0 0d0 0.067d0", "",
         "conduction-band-masses", 2,
         " Material 1 'Al(x)Ga(1-x)As' takes it from its binary(1-x) GaAs, whose value stands at:"},
        {"qw_gaas_algaas_1d.in", gaas, "valence-band-masses = 0.3496503497d0",
         "valence-band-masses = -0.3496503497d0", "", "valence-band-masses", 1,
         " Material 1 'Al(x)Ga(1-x)As' takes it from its binary(1-x) GaAs, whose value stands at:"},
        {"gan_algan_2deg_1d.in", "binary-type = GaN\n", "conduction-band-masses = 0.2d0 0.2d0 0.2d0",
         "conduction-band-masses = -0.2d0 -0.2d0 -0.2d0", "", "conduction-band-masses", 1,
         " Material 1 'GaN', whose value stands at:"},
        {"gan_algan_2deg_1d.in", "binary-type = AlN\n", "conduction-band-masses = 0.3d0 0.3d0 0.32d0",
         "conduction-band-masses = 0.3d0 0.3d0 -0.32d0", "", "conduction-band-masses", 3,
         " Material 2 'Al(x)Ga(1-x)N' takes it from its binary(x) AlN, whose value stands at:"},
        {"pn_junction_si_current_1d.in", "binary-type = Si\n", "conduction-band-masses = 0.26d0",
         "conduction-band-masses = -0.26d0", "", "conduction-band-masses", 1,
         " Material 1 'Si', whose value stands at:"},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.example + (": " + c.to));
        const auto r = run_edited(c.example, {}, {{c.from, c.to}}, c.anchor);
        EXPECT_EQ(r.status, 1) << test_support::ending(r.out);
        const bool wurtzite = c.anchor == "binary-type = GaN\n" || c.anchor == "binary-type = AlN\n";
        const std::string keyword = wurtzite ? "$binary-wz-default" : "$binary-zb-default";
        const std::string type = c.anchor.substr(14, c.anchor.size() - 15);
        expect_in_order(r.out,
                        {" Error " + keyword + ": every mass of '" + c.specifier +
                             "' must be positive [m0]; value " + std::to_string(c.value) + " is not.",
                         c.who,
                         " " + c.specifier + " of binary-type " + type + ": database database.in, line " +
                             std::to_string(line_of(database, c.anchor, c.specifier)) + ", " + keyword});
        // Nothing was solved: no band edges, no levels.
        EXPECT_FALSE(contains(r.out, "main: Now calculate strain.")) << test_support::ending(r.out);
    }
}

// The sound side of the bound: the example's own masses and an input entry
// that replaces the database's negative masses both run; a mass far above
// any material's (2e6) runs too, its levels at the band edge.
TEST_F(DatabaseSigns, PositiveMassesRunAndAnInputOverrideReplacesTheDatabases) {
    const std::string negative = "conduction-band-masses = -0.067d0 -0.067d0 -0.067d0";
    const std::string override_entry =
        "$binary-zb-default\n binary-type = GaAs\n conduction-band-masses = 0.067d0 0.067d0 0.067d0 1.9d0 "
        "0.0754d0 0.0754d0 1.3d0 0.23d0 0.23d0\n$end_binary-zb-default\n\n$global-parameters";
    const auto fixed = run_edited("qw_gaas_algaas_1d.in", {{"$global-parameters", override_entry}},
                                  {{gamma_masses, negative}}, gaas);
    EXPECT_EQ(fixed.status, 0) << test_support::ending(fixed.out);
    const auto heavy = run_edited("qw_gaas_algaas_1d.in", {},
                                  {{gamma_masses, "conduction-band-masses = 2d6 2d6 2d6"}}, gaas);
    EXPECT_EQ(heavy.status, 0) << test_support::ending(heavy.out);
    EXPECT_FALSE(contains(heavy.out, "must be positive"));
}

// Values that the set-up's own stops refuse keep those stops, followed by
// where the values stand: a negative nonparabolicity (which the alloy takes
// 70 % of) and a GaAs a_c of the wrong sign, which leaves the alloy's a_c
// above its a_v. A nonparabolicity of +0.5 runs.
TEST_F(DatabaseSigns, SetUpStopsOnDatabaseValuesNameWhereTheyStand) {
    const int gaas_alpha = line_of(database, gaas, "conduction-band-nonparabolicities");
    const int alas_alpha = line_of(database, "binary-type = AlAs\n", "conduction-band-nonparabolicities");
    const auto alpha = run_edited("qw_gaas_algaas_1d.in", {},
                                  {{"conduction-band-nonparabolicities = 0d0 0d0 0d0",
                                    "conduction-band-nonparabolicities = -0.5d0 0d0 0d0"}},
                                  gaas);
    EXPECT_EQ(alpha.status, 1);
    EXPECT_TRUE(contains(alpha.err, "STOP Error Setup_Nonparabolicities: Negative alphas not possible."))
        << alpha.err;
    expect_in_order(
        alpha.out,
        {" The nonparabolicity -3.50000E-01 [1/eV] of conduction band 1 at material grid point 1 of "
         "material 1 'Al(x)Ga(1-x)As' is negative; its values stand at:",
         " conduction-band-nonparabolicities of binary-type AlAs: database database.in, line " +
             std::to_string(alas_alpha) + ", $binary-zb-default",
         " conduction-band-nonparabolicities of binary-type GaAs: database database.in, line " +
             std::to_string(gaas_alpha) + ", $binary-zb-default"});
    const auto bent = run_edited("qw_gaas_algaas_1d.in", {},
                                 {{"conduction-band-nonparabolicities = 0d0 0d0 0d0",
                                   "conduction-band-nonparabolicities = 0.5d0 0d0 0d0"}},
                                 gaas);
    EXPECT_EQ(bent.status, 0) << test_support::ending(bent.out);

    const auto a_c = run_edited("qw_gaas_algaas_1d.in", {},
                                {{"absolute-deformation-potentials-cbs = -7.17d0 -7.17d0 -7.17d0",
                                  "absolute-deformation-potentials-cbs = 7.17d0 7.17d0 7.17d0"}},
                                gaas);
    EXPECT_EQ(a_c.status, 1);
    expect_in_order(a_c.out,
                    {" Error get_deformation_pot_vb: Conduction band deformation potential a_c",
                     " a_c and a_v of material 1 'Al(x)Ga(1-x)As' stand at:",
                     " absolute-deformation-potentials-cbs of binary-type GaAs: database database.in, line " +
                         std::to_string(line_of(database, gaas, "absolute-deformation-potentials-cbs")) +
                         ", $binary-zb-default",
                     " absolute-deformation-potential-vb of binary-type GaAs: database database.in, line " +
                         std::to_string(line_of(database, gaas, "absolute-deformation-potential-vb")) +
                         ", $binary-zb-default"});
}

// Every mobility model evaluates its mobility at each point and stops on a
// negative one, naming the model, the material, the doping, the negative
// mobility parameters and their database lines; nothing negative is
// written (before, the masetti model wrote mu_n down to -1158 cm^2/Vs at
// exit 0, and the current run of the Si diode stopped on "Integration
// wrong." alone). A negative minimum mobility whose model still gives a
// positive mobility at the device's dopings runs.
TEST_F(DatabaseSigns, NegativeMobilitiesOfEveryModelStopNamingTheirEntry) {
    const struct {
        const char* example;
        const char* model;
        const char* word; // the model's name in the message
        std::string from, to, parameter, keyword;
        const char* electron_or_hole;
    } rows[] = {
        {"pn_junction_si_current_1d.in", "masetti", "Masetti", "n-mu-lattice-temp = 1417.0d0",
         "n-mu-lattice-temp = -1417.0d0", "n-mu-lattice-temp", "$mobility-model-masetti", "electron"},
        {"pn_junction_si_current_1d.in", "masetti", "Masetti", "p-mu-lattice-temp = 470.5d0",
         "p-mu-lattice-temp = -470.5d0", "p-mu-lattice-temp", "$mobility-model-masetti", "hole"},
        {"pn_junction_si_current_1d.in", "arora", "Arora", "n-mu-d = 1252.0d0", "n-mu-d = -1252.0d0",
         "n-mu-d", "$mobility-model-arora", "electron"},
        {"pn_junction_si_current_1d.in", "minimos", "Minimos", "n-mu-lattice-temp = 1430.0d0",
         "n-mu-lattice-temp = -1430.0d0", "n-mu-lattice-temp", "$mobility-model-minimos", "electron"},
        {"pn_junction_si_current_1d.in", "lom", "Lombardi", "n-bulk-mu-max = 1417.0d0",
         "n-bulk-mu-max = -1417.0d0", "n-bulk-mu-max", "$mobility-model-lom", "electron"},
        {"si_diode_1d.in", "masetti", "Masetti", "n-mu-lattice-temp = 1417.0d0",
         "n-mu-lattice-temp = -1417.0d0", "n-mu-lattice-temp", "$mobility-model-masetti", "electron"},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.example) + ", " + c.model + ": " + c.to);
        const auto r = run_edited(c.example,
                                  {{"mobility-model = mobility-model-constant",
                                    std::string("mobility-model = mobility-model-") + c.model}},
                                  {{c.from, c.to}}, c.keyword);
        EXPECT_EQ(r.status, 1) << test_support::ending(r.out);
        const auto lines = lines_of(r.out);
        const std::string head = std::string(" Error MobilityModel_") + c.word + ": the " +
                                 c.electron_or_hole + " mobility of material 'Si' is -";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(head, 0) == 0; }),
                  1)
            << test_support::ending(r.out);
        const std::string at = std::to_string(line_of(database, c.keyword, c.parameter));
        expect_in_order(r.out, {" Line:" + std::string(13 - at.size(), ' ') + at, " Keyword:  " + c.keyword,
                                " Specifier: " + c.parameter});
        EXPECT_TRUE(contains(r.out, " Its parameter " + c.parameter + " = -")) << test_support::ending(r.out);
        EXPECT_FALSE(contains(r.out, "Integration wrong.")) << test_support::ending(r.out);
        // The exponents of the laws may be negative (arora's n-alpha-mu-min is -0.57): they are named
        // nowhere.
        EXPECT_FALSE(contains(r.out, " Its parameter n-alpha-")) << test_support::ending(r.out);
        EXPECT_FALSE(contains(r.out, " Its parameter p-alpha-")) << test_support::ending(r.out);
        // No mobility was written.
        EXPECT_FALSE(fs::exists(dir / "output" / "current" / "mobility1D.dat"));
    }
    const auto positive =
        run_edited("pn_junction_si_current_1d.in",
                   {{"mobility-model = mobility-model-constant", "mobility-model = mobility-model-arora"}},
                   {{"n-mu-min = 88.0d0", "n-mu-min = -88.0d0"}}, "$mobility-model-arora");
    EXPECT_EQ(positive.status, 0) << test_support::ending(positive.out);
}

} // namespace

// A band mass that a ternary's bowing makes negative at a material point
// stops before any solve, naming the mass, the point, the material and its
// alloy content, then the binaries' masses and the bowing with their lines:
// the Al(0.3)Ga(0.7)As Gamma masses of the shipped well bowed by +0.5 (a sign
// slip), in the database and by an input entry of "$ternary-zb-default", and
// its light-hole masses bowed by +1. Before, each run ended at exit 0, with
// levels of -1162.4 eV (the Gamma masses) or with the light holes' negative
// mass taken as it was. A bowing that leaves the mass positive (0.1: 0.071
// m0) runs.
TEST_F(DatabaseSigns, MassesThatTheBowingMakesNegativeStopBeforeTheSolve) {
    const std::string ternary = "ternary-type = Al(x)Ga(1-x)As\n";
    const std::string bowing = "bow-conduction-band-masses = 0d0 0d0 0d0";
    const std::string bent = "bow-conduction-band-masses = 0.5d0 0.5d0 0.5d0";
    const std::string entry = "$ternary-zb-default\n ternary-type = Al(x)Ga(1-x)As\n " + bent +
                              " 0d0 0d0 0d0 0d0 0d0 0d0\n$end_ternary-zb-default\n\n$global-parameters";
    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in");
    const int input_line = line_of(test_support::replaced(example, "$global-parameters", entry),
                                   "$ternary-zb-default", "bow-conduction-band-masses");
    const auto database_line = [&](const std::string& anchor, const std::string& specifier) {
        return "database database.in, line " + std::to_string(line_of(database, anchor, specifier));
    };
    const struct {
        std::string what;
        std::vector<edit> input, db;
        std::string head;      // the mass, its band and value
        std::string specifier; // the masses' specifier
        std::string bowing_place;
    } rows[] = {
        {"database",
         {},
         {{bowing, bent}},
         "mass 1 of conduction band 1 is -1.31000E-02",
         "conduction-band-masses",
         database_line(ternary, "bow-conduction-band-masses")},
        {"input",
         {{"$global-parameters", entry}},
         {},
         "mass 1 of conduction band 1 is -1.31000E-02",
         "conduction-band-masses",
         "input file run.in, line " + std::to_string(input_line)},
        // Each mass of the band is looked at: the second and the third alone bowed.
        {"mass 2",
         {},
         {{bowing, "bow-conduction-band-masses = 0d0 0.5d0 0d0"}},
         "mass 2 of conduction band 1 is -1.31000E-02",
         "conduction-band-masses",
         database_line(ternary, "bow-conduction-band-masses")},
        {"mass 3",
         {},
         {{bowing, "bow-conduction-band-masses = 0d0 0d0 0.5d0"}},
         "mass 3 of conduction band 1 is -1.31000E-02",
         "conduction-band-masses",
         database_line(ternary, "bow-conduction-band-masses")},
        // The light holes bowed by +1: 0.1186 - 0.21 m0.
        {"light holes",
         {},
         {{"bow-valence-band-masses = 0d0 0d0 0d0 0d0 0d0 0d0",
           "bow-valence-band-masses = 0d0 0d0 0d0 1d0 1d0 1d0"}},
         "mass 1 of valence band 2 is -9.13814E-02",
         "valence-band-masses",
         database_line(ternary, "bow-valence-band-masses")},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.what);
        const auto r = run_edited("qw_gaas_algaas_1d.in", c.input, c.db, ternary);
        EXPECT_EQ(r.status, 1) << test_support::ending(r.out);
        expect_in_order(
            r.out,
            {" Error band_edge_setup: " + c.head +
                 " [m0] at material grid point 1 of material 1 'Al(x)Ga(1-x)As' (alloy content  0.30000): a "
                 "band mass must be positive. The mass is made of the values at:",
             " Material 1 'Al(x)Ga(1-x)As' takes it from binary(x) AlAs, binary(1-x) GaAs and the bowing of "
             "ternary-type Al(x)Ga(1-x)As:",
             " " + c.specifier + " of binary-type AlAs: " +
                 database_line("binary-type = AlAs\n", c.specifier) + ", $binary-zb-default",
             " " + c.specifier + " of binary-type GaAs: " + database_line(gaas, c.specifier) +
                 ", $binary-zb-default",
             " bow-" + c.specifier + " of ternary-type Al(x)Ga(1-x)As: " + c.bowing_place +
                 ", $ternary-zb-default"});
        EXPECT_FALSE(contains(r.out, " Eigenvalues (")) << test_support::ending(r.out);
    }
    const auto sound = run_edited("qw_gaas_algaas_1d.in", {},
                                  {{bowing, "bow-conduction-band-masses = 0.1d0 0.1d0 0.1d0"}}, ternary);
    EXPECT_EQ(sound.status, 0) << test_support::ending(sound.out);
}

// The cap of the band edges, 100 eV, stands for a band the run neither
// solves nor occupies: the shipped GaAs p-n diode with its L and X energies
// at 1000 eV (a usual way to switch valleys off) runs to exit 0, says once
// for each band that 100 eV stands in its place, and writes what the run
// with 99 eV writes (but the echo of the material's parameters). A band that
// a quantum model solves still stops there: a GaAs Gamma energy of 2000 eV
// in the shipped single-band well. Before, the diode stopped in the band-edge
// set-up.
TEST_F(DatabaseSigns, CapStandsForBandsTheRunNeitherSolvesNorOccupies) {
    const std::string energies = "conduction-band-energies = 0.719d0 1.015d0 1.181d0";
    const auto outputs = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir / "output"))
            if (e.is_regular_file() && e.path().parent_path().filename() != "material_parameters")
                files[fs::relative(e.path(), dir / "output").string()] = read_file(e.path());
        return files;
    };
    const auto off = run_edited("pn_junction_gaas_1d.in", {},
                                {{energies, "conduction-band-energies = 0.719d0 1000d0 1000d0"}}, gaas);
    ASSERT_EQ(off.status, 0) << test_support::ending(off.out);
    const auto capped = outputs();
    for (const int band : {2, 3}) {
        const std::string said = " Warning band_edge_setup: conduction band " + std::to_string(band) +
                                 " of material 1 'GaAs' lies at ";
        const auto lines = lines_of(off.out);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(said); }),
                  1)
            << said;
    }
    const auto at99 = run_edited("pn_junction_gaas_1d.in", {},
                                 {{energies, "conduction-band-energies = 0.719d0 99d0 99d0"}}, gaas);
    ASSERT_EQ(at99.status, 0) << test_support::ending(at99.out);
    const auto below = outputs();
    ASSERT_GE(below.size(), 3u);
    EXPECT_EQ(capped.size(), below.size());
    for (const auto& [name, text] : below) {
        ASSERT_EQ(capped.count(name), 1u) << name;
        EXPECT_TRUE(capped.at(name) == text) << name;
    }

    const auto solved = run_edited("qw_gaas_algaas_1d.in", {},
                                   {{energies, "conduction-band-energies = 2000d0 1.015d0 1.181d0"}}, gaas);
    EXPECT_EQ(solved.status, 1) << test_support::ending(solved.out);
    EXPECT_TRUE(contains(solved.out,
                         " Error band_edge_setup: the energy  1.40038E+03 [eV] of conduction band 1 at "
                         "material grid point 1 of material 1 'Al(x)Ga(1-x)As' lies above 100 eV"))
        << test_support::ending(solved.out);
}

namespace {

// The line (from 1) on which the value of `text` after `anchor` ends: its
// own line, or the last of the lines that continue its list.
int last_value_line(const std::string& file, const std::string& anchor, const std::string& text) {
    const auto lines = lines_of(file);
    int line = line_of(file, anchor, text);
    while (static_cast<std::size_t>(line) < lines.size()) {
        const std::string& next = lines[static_cast<std::size_t>(line)];
        const auto first = next.find_first_not_of(' ');
        if (first == std::string::npos || next[first] == '!' || next.find(" = ") != std::string::npos) break;
        ++line;
    }
    return line;
}

} // namespace

// Database values of 0 that the set-up or a solve divides by: each stop keeps
// its own line, and after it the lines that name the material, the entry
// and its database line (before, the stop alone: a principal axis of 0, an
// LO phonon energy of 0 or below in the NEGF set-up, elastic constants of 0
// in the pseudomorphic strain). Elastic constants all 0 are those of air,
// which the constants' checks pass: in a run without strain the listing of
// the material's parameters gets moduli that are not numbers, and a warning
// names the entry before the run's check of its results fails on them.
TEST_F(DatabaseSigns, ZerosThatAreDividedByNameTheirEntry) {
    const std::string alas = "binary-type = AlAs\n";
    const edit cool{" lattice-temperature = 300.0d0", " lattice-temperature = 77.0d0"};
    const std::string x_axes = "      1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0 0d0 1d0 0d0 0d0 0d0 1d0";
    const struct {
        const char* example;
        std::vector<edit> input;
        std::string anchor;
        edit db;
        std::string stop; // standard error's last line, or none
        std::vector<std::string> lines;
        std::string specifier; // the place line that follows them
        std::string keyword;
        bool last_line_of_list;
        const char* block = "$binary-zb-default";
    } rows[] = {
        {"qw_gaas_algaas_1d.in",
         {cool},
         alas,
         {x_axes, "      1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0 0d0 1d0 0d0 0d0 0d0 0d0"},
         "STOP Error normalize_principal_axes: Division by zero.",
         {" Principal axis 2 of minimum 2 of conduction band 3 of material 1 'Al(x)Ga(1-x)As' is (0.00000, "
          "0.00000, 0.00000); the axes stand at:"},
         "principal-axes-cb-masses of binary-type AlAs",
         "principal-axes-cb-masses",
         true},
        {"qw_gaas_algaas_1d.in",
         {cool},
         gaas,
         {"principal-axes-vb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0 1d0 0d0 0d0",
          "principal-axes-vb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0"},
         "STOP Error normalize_principal_axes: Division by zero.",
         {" Principal axis 1 of minimum 1 of valence band 2 of material 1 'Al(x)Ga(1-x)As' is (0.00000, "
          "0.00000, 0.00000); the axes stand at:"},
         "principal-axes-vb-masses of binary-type GaAs",
         "principal-axes-vb-masses",
         true},
        {"gan_algan_2deg_1d.in",
         {{" lattice-temperature = 300.0d0", " lattice-temperature = 250.0d0"}},
         "binary-type = GaN\n",
         {"principal-axes-cb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0",
          "principal-axes-cb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 0d0"},
         "STOP Error normalize_principal_axes: Division by zero.",
         {" Principal axis 3 of minimum 1 of conduction band 1 of material 1 'GaN' is (0.00000, 0.00000, "
          "0.00000); the axes stand at:"},
         "principal-axes-cb-masses of binary-type GaN",
         "principal-axes-cb-masses",
         true,
         "$binary-wz-default"},
        // The AlN end binary of the Al(0.3)Ga(0.7)N barrier, a wurtzite ternary.
        {"gan_algan_2deg_1d.in",
         {},
         "binary-type = AlN\n",
         {"principal-axes-cb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 1d0",
          "principal-axes-cb-masses = 1d0 0d0 0d0 0d0 1d0 0d0 0d0 0d0 0d0"},
         "STOP Error normalize_principal_axes: Division by zero.",
         {" Principal axis 3 of minimum 1 of conduction band 1 of material 2 'Al(x)Ga(1-x)N' is (0.00000, "
          "0.00000, 0.00000); the axes stand at:"},
         "principal-axes-cb-masses of binary-type AlN",
         "principal-axes-cb-masses",
         true,
         "$binary-wz-default"},
        {"negf_barrier_1d.in",
         {{" potential_height = 0.2d0", " potential_height = 0.15d0"}},
         gaas,
         {"LO-phonon-energy = 0.03536d0", "LO-phonon-energy = -0.03536d0"},
         "STOP Error LO_PhononEnergy_at_GridPoint: LO phonon energy must be positive.",
         {" LO phonon energy =  -3.5360000000000003E-002  [eV]",
          " Material grid point 1 is of material 1 'GaAs'; its LO phonon energy stands at:"},
         "LO-phonon-energy of binary-type GaAs",
         "LO-phonon-energy",
         false},
        {"ingaas_gaas_strain_1d.in",
         {{" lattice-temperature = 300.0d0", " lattice-temperature = 200.0d0"}},
         gaas,
         {"elastic-constants = 122.1d0 56.6d0 60d0", "elastic-constants = 0d0 0d0 0d0"},
         "",
         {"Error homogeneous_strain_pseudomorph: d=0 -> Division by zero.  Check database.in. Possible "
          "source "
          "of error: elastic constants c_11 = c_12.",
          " Material grid point 1 is of material 1 'GaAs' of elastic constants 0.00000 0.00000 0.00000 "
          "[GPa]; "
          "they stand at:"},
         "elastic-constants of binary-type GaAs",
         "elastic-constants",
         false},
        {"pn_junction_gaas_1d.in",
         {{" lattice-temperature = 300.0d0", " lattice-temperature = 250.0d0"}},
         gaas,
         {"elastic-constants = 122.1d0 56.6d0 60d0", "elastic-constants = 0d0 0d0 0d0"},
         "",
         {" Warning OutputMaterialForDatabase: The elastic constants of material 1 'GaAs' are all 0, as of "
          "air, "
          "without elasticity: its Young's modulus and Poisson ratio are not numbers. The elastic constants "
          "stand at:"},
         "elastic-constants of binary-type GaAs",
         "elastic-constants",
         false},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.example + (": " + c.db.to));
        const auto r = run_edited(c.example, c.input, {c.db}, c.anchor);
        EXPECT_EQ(r.status, 1) << test_support::ending(r.out);
        if (!c.stop.empty()) {
            EXPECT_EQ(test_support::printed_line(r.err, -1), c.stop) << r.err;
        }
        const int line = c.last_line_of_list
                             ? last_value_line(database, c.anchor, c.specifier.substr(0, c.keyword.size()))
                             : line_of(database, c.anchor, c.keyword);
        std::vector<std::string> expected = c.lines;
        expected.push_back(" " + c.specifier + ": database database.in, line " + std::to_string(line) + ", " +
                           c.block);
        expect_in_order(r.out, expected);
    }
}

// An old line left above its corrected copy in the GaAs entry (the Gamma
// masses 0.0665 above the shipped 0.067), and a corrected band-edge line
// left below the shipped one: the shipped GaAs p-n diode runs to exit 0 as
// before, now with a warning for each that names both lines and says the
// run takes both lines' values as one list, which the echo of the material's
// parameters shows: the masses and the Gamma edge of the first lines.
TEST_F(DatabaseSigns, ListsGivenAgainInTheirEntryAreWarnedWithBothLines) {
    const std::string masses = "  " + gamma_masses + " 1.9d0";
    const std::string energies = "  conduction-band-energies = 0.719d0 1.015d0 1.181d0  ! E_VBM + gap\n";
    const auto r = run_edited(
        "pn_junction_gaas_1d.in", {},
        {{masses,
          "  conduction-band-masses = 0.0665d0 0.0665d0 0.0665d0 1.9d0 0.0754d0 0.0754d0 1.3d0 0.23d0 "
          "0.23d0  ! old\n" +
              masses},
         {energies, energies + "  conduction-band-energies = 0.72d0 1.015d0 1.181d0  ! corrected\n"}},
        gaas);
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out);
    // The edited lines: the old masses take the line of the shipped ones,
    // the shipped energies come a line later.
    const int entry = line_of(database, gaas, "binary-type");
    const int mass_line = line_of(database, gaas, "conduction-band-masses");
    const int energy_line = line_of(database, gaas, "conduction-band-energies") + 1;
    const auto warning = [&](const std::string& specifier, int first, int count) {
        const std::string a = std::to_string(first), b = std::to_string(first + 1);
        return std::vector<std::string>{
            " Warning: database database.in, $binary-zb-default, entry binary-type = GaAs (line " +
                std::to_string(entry) + "): " + specifier + " stands on line " + a + " and again on line " +
                b + ".",
            " The run takes the values of both lines as one list, as it takes continuation lines: the " +
                std::to_string(count) + " values given from line " + a + ", then those of line " + b +
                " after them; line " + b + " does not replace line " + a + "."};
    };
    expect_in_order(r.out, warning("conduction-band-masses", mass_line, 9));
    expect_in_order(r.out, warning("conduction-band-energies", energy_line, 3));
    const std::string echo =
        read_file(dir / "output" / "material_parameters" / "MaterialParameters_Material001_GaAs.dat");
    EXPECT_TRUE(contains(echo, " conduction-band-masses              =     0.665000D-01    0.665000D-01    "
                               "0.665000D-01    ! [m0]"))
        << echo;
    EXPECT_TRUE(contains(echo, " conduction-band-energies            =     0.622482D+00")) << echo;
}
