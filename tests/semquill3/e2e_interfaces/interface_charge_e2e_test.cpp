// Runs the built program on the GaAs/AlAs interface-charge example: the
// fixed sheet charge bends the potential as Gauss's law says, the
// interface-density report lists it, the state applies only in its
// material order, and bad interface input ends the run with exit status 1
// while a trap without transition times only warns.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

// sigma = 1e11 |e|/cm^2 in C/m^2, eps0 in F/m, static dielectric constants
// of GaAs and AlAs in the shipped database, and the distance from each
// Dirichlet contact to the interface.
constexpr double sigma = 1e11 * 1.602176634e-19 * 1e4;
constexpr double eps0 = 8.8541878128e-12;
constexpr double eps_gaas = 12.9, eps_alas = 10.06;
// The example's interface lies at 100 nm, so this length puts the contact edges at 1 nm and 199
// nm. Equal distances on both sides let the peak formula below use one d for both materials.
constexpr double d = 99e-9;

// Each test edits the text of one shipped example, runs it and reads the results below dir/output.
// A second run in the same test finds the files of the first still there unless the test removes
// them.
class InterfaceChargeRun : public sq3_run_fixture {
  protected:
    InterfaceChargeRun() : sq3_run_fixture("e2e_interfaces_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "interface_charge_gaas_alas_1d.in");
    }
    // Position (nm) -> potential (V) of the potential file.
    std::map<double, double> potential() const {
        // Extraction stops at the first token that is not a number, so a file without leading
        // number pairs gives an empty map. If a position occurs twice, the later potential
        // replaces the earlier one.
        std::map<double, double> p;
        std::istringstream in(read_file(dir / "output" / "band_structure" / "potential1D.dat"));
        double x = 0, v = 0;
        while (in >> x >> v)
            p[x] = v;
        return p;
    }
};

double at(const std::map<double, double>& p, double x) {
    // Positions come from printed decimals, so an exact key lookup could miss. The search starts
    // 1e-6 nm below x and takes the first key from there on, which must also lie less than 1e-6 nm
    // from x.
    const auto it = p.lower_bound(x - 1e-6);
    EXPECT_TRUE(it != p.end() && std::abs(it->first - x) < 1e-6) << x;
    // The failed expectation above doesn't stop the test, so the end iterator must not be
    // dereferenced here.
    return it == p.end() ? 0.0 : it->second;
}

} // namespace

TEST_F(InterfaceChargeRun, FixedChargeObeysGaussLaw) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto p = potential();
    const double peak = at(p, 99.999);
    // With both contacts at the same potential, the field has magnitude V/d on either side, and
    // the two fluxes add up to the sheet charge: eps0 (eps_gaas + eps_alas) V/d = sigma.
    // Numerically, 1.602e-4 C/m^2 x 99e-9 m / (8.854e-12 F/m x 22.96) = 0.078023 V.
    EXPECT_NEAR(peak, sigma * d / (eps0 * (eps_gaas + eps_alas)), 1e-3 * 0.078023);
    EXPECT_NEAR(peak, 0.078023, 1e-3 * 0.078023);
    // Each field is a difference over 1 nm taken wholly inside one material, because the slope
    // jumps at the interface. Dividing by 1e-9 turns V per nm into V/m.
    const double e_left = -(at(p, 99.0) - at(p, 98.0)) / 1e-9;
    const double e_right = -(at(p, 102.0) - at(p, 101.0)) / 1e-9;
    // The jump of eps_r E equals sigma/eps0 = 1.80951e7 V/m. The fields are about -7.88e5 V/m on
    // the left and +7.88e5 V/m on the right, so both terms add: 22.96 x 7.88e5.
    EXPECT_NEAR(eps_alas * e_right - eps_gaas * e_left, 1.80951e7, 1e-3 * 1.80951e7);

    const auto report = lines_of(read_file(dir / "output" / "densities" / "interface_densities1D.txt"));
    const std::string block[] = {" Interface number  1 at position   100.000E+00 nm",
                                 "        interface charge:  160.21766340E-06 C/m^2",
                                 "        interface charge:  100.00000000E-03 1E12 |e| / cm^2"};
    const auto title = std::find(report.begin(), report.end(), " INTERFACE CHARGES");
    ASSERT_NE(title, report.end());
    // The block starts three lines below the title and is three lines long, so title[5] must exist
    // before the loop reads it.
    ASSERT_GE(report.end() - title, 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(title[3 + i], block[i]);
}

TEST_F(InterfaceChargeRun, LeftMaterialOfTheHigherNumberCarriesNoCharge) {
    // Only the material numbers change places, the layers stay where they are. Both search texts
    // include the material name, so the second replacement can't hit the line the first one has
    // just changed.
    std::string in = replaced(example(), "material-number = 1  material-name = GaAs",
                              "material-number = 2  material-name = GaAs");
    in = replaced(in, "material-number = 2  material-name = AlAs",
                  "material-number = 1  material-name = AlAs");
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Flat to rounding, against the 78 mV the charge gives in its own order.
    for (const auto& [x, v] : potential())
        EXPECT_NEAR(v, 0.0, 1e-9) << x;
}

TEST_F(InterfaceChargeRun, TrapWithoutTimesWarnsAndBadNumbersStop) {
    const std::string fixed = " state-number = 1  state-type = fixed-charge  interface-density = 1d11";
    const auto trap = run(replaced(example(), fixed,
                                   " state-number = 1  state-type = trap  interface-density = 1d11\n"
                                   " number-of-energy-levels = 1  energy-levels-relative = 0.2d0\n"
                                   " degeneracy-of-energy-levels = 2"));
    EXPECT_EQ(trap.status, 0) << trap.out << trap.err;
    EXPECT_TRUE(has_line(trap.out, " IGNORED - maybe I`ll have an idea what to do later on.")) << trap.out;
    EXPECT_TRUE(has_line(trap.out, " IGNORED - I`ll do what I want - are you content with that?"))
        << trap.out;

    // The trap run ended normally and left its output behind. Without this removal its potential
    // file could make the last check of this test fail.
    fs::remove_all(dir / "output");
    const auto bad = run(replaced(example(), "interface-number = 1", "interface-number = 2"));
    EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
    EXPECT_TRUE(has_line(bad.out, "! Got troubles in SUBROUTINE read_mat_interfaces.              !"))
        << bad.out;
    EXPECT_FALSE(fs::exists(dir / "output" / "band_structure" / "potential1D.dat"));
}

// Layer 2 stands before layer 1 in the input, so the accepted run also shows that the layers need
// not be in ascending order.
TEST_F(InterfaceChargeRun, AtomicLayersAreReadWithTheInput) {
    const auto layers = [](const std::string& second) {
        return "\n$atomic-layers\n layer-number = 2  ion-1-name = As  ion-1-content = 1d0\n"
               " layer-number = 1  ion-1-name = Ga  ion-1-content = 0.3d0  ion-2-name = Al  ion-2-content "
               "= " +
               second + "\n$end_atomic-layers\n";
    };
    const auto good = run(example() + layers("0.7d0"));
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    const auto bad = run(example() + layers("0.6d0"));
    EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
    EXPECT_TRUE(has_line(bad.out, " Your alloy concentrations do not add up to 1.0!")) << bad.out;
    // In double precision 0.3 + 0.6 gives 0.8999999999999999, hence the nines instead of 0.9.
    EXPECT_TRUE(contains(bad.out, " SUM =   0.8999999999")) << bad.out;
}

TEST_F(InterfaceChargeRun, ElectrolyteAndIonsWithoutElectrolyteMaterialRunThrough) {
    const std::string block = "\n$electrolyte\n electrolyte-number = 1  electrolyte-region = 100d0 200d0\n"
                              " pH-value = 7d0  electrolyte-equation = Debye-Hueckel-approximation\n"
                              " include-buffer = yes  buffer-name = HEPES  buffer-concentration = 0.01d0\n"
                              "$end_electrolyte\n$electrolyte-ion-content\n"
                              " ion-number = 1  ion-name = Na+  ion-concentration = 0.1d0  ion-valency = 1d0"
                              "  ion-region = 100d0 200d0\n"
                              " ion-number = 2  ion-name = Cl-  ion-concentration = 0.1d0  ion-valency = -1d0"
                              "  ion-region = 100d0 200d0\n$end_electrolyte-ion-content\n";
    // No material is "Electrolyte": no address is marked and no report is written.
    const auto r = run(example() + block);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "  2 buffer ions included.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " main: Check electrolyte (or graphene) done.")) << r.out;
    EXPECT_FALSE(fs::exists(dir / "IonicStrength1D.dat"));
    // The change is made in the block alone, before it is appended. A pH of 15 lies just above the
    // upper limit, while the other settings are those of the run accepted above.
    const auto bad = run(example() + replaced(block, "pH-value = 7d0", "pH-value = 15d0"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has_line(bad.out, " The pH value must be within the range 0 <= pH <= 14.")) << bad.out;
}
