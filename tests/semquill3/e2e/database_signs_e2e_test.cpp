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
