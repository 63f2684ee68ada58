// Runs the built program with the input's zincblende overrides: the Gamma
// mass of the GaAs example against the single-band level of the discrete
// well, the GaAs/AlGaAs well whose material parameter export shows which
// records an entry reached, and the framed reports that end a run.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ZbOverridesRun : public sq3_run_fixture {
  protected:
    ZbOverridesRun() : sq3_run_fixture("e2e_zb_overrides_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }

    // The lowest eigenvalue of the last listing (eV).
    static double ground_level(const std::string& out) {
        const auto lines = lines_of(out);
        double level = std::nan("");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == " Eigenvalues (dir):") level = std::stod(lines[i + 1]);
        return level;
    }

    // The values of a specifier's line in an exported parameter file whose
    // name starts with `prefix`, "D" exponents read as "E".
    std::vector<double> exported(const std::string& prefix, const std::string& specifier) const {
        for (const auto& f : fs::directory_iterator(dir / "output" / "material_parameters")) {
            if (f.path().filename().string().rfind(prefix, 0) != 0) continue;
            for (std::string l : lines_of(read_file(f.path()))) {
                if (l.rfind(" " + specifier + " ", 0) != 0) continue;
                l = l.substr(l.find('=') + 1);
                l = l.substr(0, l.find('!'));
                for (char& c : l)
                    if (c == 'D') c = 'E';
                return test_support::numbers_of(l);
            }
        }
        ADD_FAILURE() << "no " << specifier << " in " << prefix;
        return {};
    }
    std::string exported_line(const std::string& prefix, const std::string& specifier) const {
        for (const auto& f : fs::directory_iterator(dir / "output" / "material_parameters"))
            if (f.path().filename().string().rfind(prefix, 0) == 0)
                for (const std::string& l : lines_of(read_file(f.path())))
                    if (l.rfind(" " + specifier + " ", 0) == 0) return l;
        return {};
    }
};

// The well's input with `blocks` in front of its global parameters.
std::string well_with(const std::string& blocks) {
    std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in");
    in.insert(in.find("$global-parameters"), blocks);
    return in;
}

const std::string gaas_masses =
    " conduction-band-masses = 0.07d0 0.07d0 0.07d0 1.9d0 0.0754d0 0.0754d0 1.3d0 0.23d0 0.23d0\n";

std::string binary_entry(const std::string& type, const std::string& body) {
    return "$binary-zb-default\n binary-type = " + type + "\n" + body + "$end_binary-zb-default\n";
}

} // namespace

// 10 nm of GaAs, 101 nodes 0.1 nm apart, Dirichlet ends: the discrete level
// 2t(1 - cos(pi/102)) above the band edge, t = hbar^2/(2 m (0.1 nm)^2), with
// the database's mass 0.067 and with the input's 0.07 (within 1e-6 eV). The
// band edge is the database's at 300 K: 0.719 eV - 5.405e-4 eV/K T^2/(T + 204 K).
TEST_F(ZbOverridesRun, TheGammaMassOfTheExampleMovesTheLevel) {
    std::string in = example("gaas_mass_override_1d.in");
    in.replace(in.find("debug-level                = 0"), 31, "debug-level                = 3");
    const double edge = 0.719 - 5.405e-4 * 300.0 * 300.0 / (300.0 + 204.0);
    const auto level = [](double mass) {
        return 2.0 * 3.8099821 / mass * (1.0 - std::cos(std::numbers::pi / 102.0));
    };
    EXPECT_NEAR(level(0.067) * 1e3, 53.94028, 1e-5);
    EXPECT_NEAR(level(0.07) * 1e3, 51.62855, 1e-5);

    auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto done = r.out.find("\n done alloc_mat_models\n done read_zb_binary_models\n"
                                 " done read_zb_ternary_models\n");
    EXPECT_NE(done, std::string::npos) << r.out;
    const std::string masses = exported_line("MaterialParameters_Material001_GaAs", "conduction-band-masses");
    std::size_t count = 0;
    for (auto p = masses.find("0.700000D-01"); p != std::string::npos; p = masses.find("0.700000D-01", p + 1))
        ++count;
    EXPECT_EQ(count, 3u) << masses;
    EXPECT_NEAR(ground_level(r.out) - edge, level(0.07), 1e-6);

    // Without the entry the database's mass holds.
    const auto begin = in.find("$binary-zb-default");
    const auto end = in.find("$end_binary-zb-default");
    in.erase(begin, end + std::string("$end_binary-zb-default").size() - begin);
    r = run(in);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(ground_level(r.out) - edge, level(0.067), 1e-6);
    EXPECT_NEAR(level(0.067) - level(0.07), 2.31173e-3, 1e-8);
}

// The GaAs entry in the well of Al(0.3)Ga(0.7)As (material 1) and GaAs
// (material 2): it reaches the alloy's binary(1-x) and the GaAs material as
// its list says. Gamma mass of the alloy 0.3 0.15 + 0.7 m(GaAs); a bowing
// of 0.5 eV for its Gamma energy lowers it by 0.3 0.7 (0.5 - 0.266) eV; a
// binary(x) of InAs brings InAs's 0.026.
TEST_F(ZbOverridesRun, TheWellExportShowsWhatAnEntryReached) {
    struct row {
        std::string blocks;
        double alloy_mass, gaas_mass;
    };
    const std::string ternary_bowing =
        "$ternary-zb-default\n ternary-type = Al(x)Ga(1-x)As\n"
        " bow-conduction-band-energies = 0.5d0 0d0 0.055d0\n$end_ternary-zb-default\n";
    const std::vector<row> rows = {
        {"", 0.3 * 0.15 + 0.7 * 0.067, 0.067},
        {binary_entry("GaAs", gaas_masses), 0.3 * 0.15 + 0.7 * 0.07, 0.07},
        {binary_entry("GaAs", " apply-to-material-numbers = 2\n" + gaas_masses), 0.3 * 0.15 + 0.7 * 0.067,
         0.07},
        {binary_entry("GaAs", " apply-to-material-numbers = 1\n" + gaas_masses), 0.3 * 0.15 + 0.7 * 0.07,
         0.067},
        {binary_entry("GaAs", " apply-to-material-numbers =\n" + gaas_masses), 0.3 * 0.15 + 0.7 * 0.067,
         0.067},
        {"$ternary-zb-default\n ternary-type = Al(x)Ga(1-x)As\n binary(x) = InAs\n$end_ternary-zb-default\n",
         0.3 * 0.026 + 0.7 * 0.067, 0.067},
        {ternary_bowing, 0.3 * 0.15 + 0.7 * 0.067, 0.067},
    };
    double plain_energy = std::nan("");
    for (const row& c : rows) {
        SCOPED_TRACE(c.blocks);
        fs::remove_all(dir / "output");
        const auto r = run(well_with(c.blocks));
        ASSERT_EQ(r.status, 0) << r.out;
        const auto alloy = exported("MaterialParameters_Material001_", "conduction-band-masses");
        const auto gaas = exported("MaterialParameters_Material002_GaAs", "conduction-band-masses");
        ASSERT_EQ(alloy.size(), 3u);
        ASSERT_EQ(gaas.size(), 3u);
        EXPECT_NEAR(alloy[0], c.alloy_mass, 5e-7);
        EXPECT_NEAR(gaas[0], c.gaas_mass, 5e-7);
        const double energy = exported("MaterialParameters_Material001_", "conduction-band-energies").at(0);
        if (c.blocks.empty()) plain_energy = energy;
        if (c.blocks == ternary_bowing) {
            EXPECT_NEAR(plain_energy - energy, 0.3 * 0.7 * (0.5 - 0.266), 1e-6);
        }
    }
}

// Inconsistent entries end the run with status 1 after their framed report.
TEST_F(ZbOverridesRun, InconsistentEntriesEndTheRunWithTheirReport) {
    const std::string binary_frame = " !------ ERROR in subroutine read_zb_binary_models(...) -------------!";
    const std::string ternary_frame =
        " !------ ERROR in Subroutine read_zb_ternary_models(...) ------------------!";
    const std::string nondefault = test_support::replaced(well_with(binary_entry("MyGaAs", gaas_masses)),
                                                          "material-name = GaAs            ",
                                                          "material-name = GaAs  material-type = MyGaAs  ");
    struct row {
        std::string input;
        std::string frame;
        std::vector<std::string> last; // the report's last lines
    };
    const std::vector<row> rows = {
        {well_with(binary_entry("GaAs", " conduction-band-masses = 0.07d0 0.07d0\n")),
         binary_frame,
         {"  Number of conduction band masses in the input file are inconsistent",
          "  with the default type you've chosen. To specify a different number ",
          "  of conduction bands you must specify a material type which is not  ",
          "  known as a default type. In case you've simply forgotten to specify",
          "  a number, correct the input file.                                  ", "  material type   : GaAs",
          "  Numbers expected:            9", "  Numbers found   :            2"}},
        {nondefault,
         binary_frame,
         {"  material model  : binary-zb-default", "  material type   : MyGaAs", "  material name   : GaAs",
          "  Currently I need input for:" + std::string(40, ' '), "  keyword   : $binary-zb-default",
          "  specifier : conduction-bands"}},
        {well_with("$ternary-zb-default\n ternary-type = Al(x)Ga(1-x)As\n"
                   " bow-conduction-band-energies = 0.5d0 0d0 0.055d0 0d0\n$end_ternary-zb-default\n"),
         ternary_frame,
         {"  Numbers found   :            4"}},
        {well_with(binary_entry("GaAs", " conduction-bands = 1\n")),
         ternary_frame,
         {" Number of conduction bands of binaries for ternary differ!", " Material Number =            1"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.last.back());
        const auto r = run(c.input);
        EXPECT_EQ(r.status, 1) << r.out;
        // The frame, and after it the lines of the report in a row.
        const auto frame = r.out.find(c.frame + "\n");
        ASSERT_NE(frame, std::string::npos) << r.out;
        std::string joined;
        for (const std::string& l : c.last)
            joined += l + "\n";
        EXPECT_NE(r.out.find("\n" + joined, frame), std::string::npos) << r.out;
    }
}
