// Runs the built program on the GaN / Al(0.3)Ga(0.7)N / GaN example with
// the input's wurtzite overrides: the spontaneous polarizations of the
// material parameter export and the field in the barrier that their
// difference makes, and the framed reports that end a run.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WzOverridesRun : public sq3_run_fixture {
  protected:
    WzOverridesRun() : sq3_run_fixture("e2e_wz_overrides_") {}

    // The line of a specifier in the exported parameter file whose name
    // starts with `prefix`.
    std::string exported_line(const std::string& prefix, const std::string& specifier) const {
        for (const auto& f : fs::directory_iterator(dir / "output" / "material_parameters"))
            if (f.path().filename().string().rfind(prefix, 0) == 0)
                for (const std::string& l : lines_of(read_file(f.path())))
                    if (l.rfind(" " + specifier + " ", 0) == 0) return l;
        ADD_FAILURE() << "no " << specifier << " in " << prefix;
        return {};
    }
    // Its values, "D" exponents read as "E".
    std::vector<double> exported(const std::string& prefix, const std::string& specifier) const {
        std::string l = exported_line(prefix, specifier);
        l = l.substr(l.find('=') + 1);
        l = l.substr(0, l.find('!'));
        for (char& c : l)
            if (c == 'D') c = 'E';
        return test_support::numbers_of(l);
    }

    // The field (V/m) at the nodes between `from` and `to` (nm): its
    // smallest and largest value.
    std::pair<double, double> field(double from, double to) const {
        double low = INFINITY, high = -INFINITY;
        const auto lines = lines_of(read_file(dir / "output" / "band_structure" / "electric_field1D.dat"));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto v = test_support::numbers_of(lines[i]);
            if (v.size() < 2 || v[0] < from || v[0] > to) continue;
            low = std::min(low, v[1]);
            high = std::max(high, v[1]);
        }
        return {low, high};
    }
};

std::string example() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gan_pyro_override_1d.in");
}

// The example without its override entry, with `blocks` in its place.
std::string example_with(const std::string& blocks) {
    std::string in = example();
    const auto begin = in.find("$binary-wz-default");
    const std::string end = "$end_binary-wz-default\n";
    in.replace(begin, in.find(end) + end.size() - begin, blocks);
    return in;
}

const std::string gan_pyro = " pyro-polarization = 0d0 0d0 -0.029d0\n";

std::string binary_entry(const std::string& body) {
    return "$binary-wz-default\n binary-type = GaN\n" + body + "$end_binary-wz-default\n";
}

} // namespace

// Zero strain, no charges but the polarizations': the barrier holds the
// field (P_GaN - P_AlGaN)/(eps0 eps_r) and the GaN layers none. P_AlGaN =
// 0.3 P_AlN + 0.7 P_GaN - 0.21 b with the database's P_AlN = -0.090, P_GaN =
// -0.034 and bowing b = -0.021 C/m^2; eps_r = (eps_perp^2 eps_par)^(1/3) of
// the alloy's interpolated eps_perp = 0.3 8.5 + 0.7 9.5, eps_par = 0.3 9.14 +
// 0.7 10.4 (9.46622). An entry for GaN without a list reaches the alloy's
// GaN end binary too; the alloy's bowing may be set to zero.
TEST_F(WzOverridesRun, TheBarrierFieldFollowsThePolarizations) {
    const double eps0 = 8.8541878128e-12;
    const double eps_perp = 0.3 * 8.5 + 0.7 * 9.5, eps_par = 0.3 * 9.14 + 0.7 * 10.4;
    const double eps_r = std::cbrt(eps_perp * eps_perp * eps_par);
    EXPECT_NEAR(eps_r, 9.46622, 5e-6);
    const auto alloy_p = [](double gan, double bowing) { return 0.3 * -0.090 + 0.7 * gan - 0.21 * bowing; };
    struct row {
        std::string input;
        double gan, alloy; // P_z, C/m^2
        double barrier;    // V/m
        std::string gan_text;
    };
    const std::vector<row> rows = {
        {example_with(""), -0.034, alloy_p(-0.034, -0.021), 1.47824e8, "-0.340000D-01"},
        {example(), -0.029, alloy_p(-0.034, -0.021), 2.07479e8, "-0.290000D-01"},
        {example_with(binary_entry(gan_pyro)), -0.029, alloy_p(-0.029, -0.021), 1.65721e8, "-0.290000D-01"},
        {example_with(
             "$ternary-wz-default\n ternary-type = Al(x)Ga(1-x)N\n bow-pyro-polarization = 0d0 0d0 0d0\n"
             "$end_ternary-wz-default\n"),
         -0.034, alloy_p(-0.034, 0.0), 2.00440e8, "-0.340000D-01"},
    };
    EXPECT_NEAR(rows[0].alloy, -0.04639, 1e-12);
    EXPECT_NEAR(rows[2].alloy, -0.04289, 1e-12);
    EXPECT_NEAR(rows[3].alloy, -0.0508, 1e-12);
    for (const row& c : rows) {
        SCOPED_TRACE(c.barrier);
        fs::remove_all(dir / "output");
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string gan = exported_line("MaterialParameters_Material001_GaN", "pyro-polarization");
        EXPECT_NE(gan.find(c.gan_text), std::string::npos) << gan;
        const auto alloy = exported("MaterialParameters_Material002_", "pyro-polarization");
        ASSERT_EQ(alloy.size(), 3u);
        EXPECT_NEAR(alloy[2], c.alloy, 5e-7);
        const double expected = (c.gan - c.alloy) / (eps0 * eps_r);
        EXPECT_NEAR(expected / c.barrier, 1.0, 1e-5);
        const auto [low, high] = field(20.5, 24.5);
        EXPECT_NEAR(low / expected, 1.0, 1e-3);
        EXPECT_NEAR(high / expected, 1.0, 1e-3);
        for (const auto& [from, to] : {std::pair{0.0, 19.5}, std::pair{25.5, 45.0}}) {
            const auto [l, h] = field(from, to);
            EXPECT_LT(std::max(std::abs(l), std::abs(h)), 1e-3 * expected);
        }
    }
}

// Both readers run after the zincblende ones and before the principal axes
// are normalised.
TEST_F(WzOverridesRun, TheReadersRunInTheirPlace) {
    const auto r = run(example(), {"-debuglevel", "3"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n done read_zb_ternary_models\n done read_wz_binary_models\n"
                         " done read_wz_ternary_models\n done normalize_principal_axes\n"),
              std::string::npos)
        << r.out;
}

// Inconsistent entries end the run with status 1 after their framed report;
// a type nothing describes, after the no-entry message.
TEST_F(WzOverridesRun, InconsistentEntriesEndTheRunWithTheirReport) {
    const std::string binary_frame = " !------ ERROR in Subroutine read_wz_binary_models(...) -------------!";
    const std::string ternary_frame =
        " !------ ERROR in Subroutine read_wz_ternary_models(...) ------------------!";
    struct row {
        std::string input;
        std::string frame;
        std::vector<std::string> last; // the report's lines, in a row
    };
    const std::vector<row> rows = {
        {example_with(binary_entry(" pyro-polarization = 0d0 -0.029d0\n")),
         binary_frame,
         {" !------ ERROR NUMBER ierr =            8  --------------------------!",
          " !-------------------------------------------------------------------!",
          "  Number of pyro-polarizations in the input file is inconsistent     ",
          "  with the default type you've chosen. To specify a different number ",
          "  of values you must specify a material type which is not            ",
          "  known as a default type. In case you've simply forgotten to specify",
          "  a number, correct the input file.                                  ", "  material type   : GaN",
          "  Numbers expected:            3", "  Numbers found   :            2"}},
        {example_with("$binary-wz-default\n binary-type = GaN\n apply-to-material-numbers = 2\n"
                      " conduction-bands = 2\n$end_binary-wz-default\n"),
         ternary_frame,
         {" Number of conduction bands of binaries for ternary differ!", " Material Number =            2"}},
        {test_support::replaced(example_with(""), "material-name = GaN            ",
                                "material-name = GaN  material-type = MyGaN  "),
         "",
         {" No database entry matches the material type of this material.", " Material name : GaN",
          " Material type : MyGaN", " Keyword       : $binary-wz-default", " Specifier     : binary-type"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.last.back());
        const auto r = run(c.input);
        EXPECT_EQ(r.status, 1) << r.out;
        const auto frame = r.out.find(c.frame + "\n");
        ASSERT_NE(frame, std::string::npos) << r.out;
        std::string joined;
        for (const std::string& l : c.last)
            joined += l + "\n";
        EXPECT_NE(r.out.find("\n" + joined, frame), std::string::npos) << r.out;
    }
}
