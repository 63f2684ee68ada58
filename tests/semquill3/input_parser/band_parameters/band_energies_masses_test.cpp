// Band energies with the Varshni law and the band shift, masses,
// nonparabolicities, band counts and degeneracies, on small records and on
// the shipped database.
#include "band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include <cmath>

namespace cn = sq3::control_numeric;
using test_support::run_captured;

namespace {
class BandEnergies : public BandFixture {};
} // namespace

// The temperature term lowers the conduction band alone: 1.0 - 0.09 + 0.02 = 0.93 eV at 300 K. The
// valence band stays at -0.1 + 0.02 = -0.08 eV in all three rows, since only the band shift moves
// it. At 0 K the term vanishes, which gives the same energies as switching the law off.
TEST_F(BandEnergies, VarshniShiftOfABinary) {
    const int n = add(1, zb_binary(1.0, 0.02));
    struct row {
        bool on;
        double t;
        double cb, vb;
    };
    // alpha 5e-4 eV/K, beta 200 K: 5e-4 * 300^2 / 500 = 0.09 eV at 300 K.
    for (const row& r : {row{true, 300, 1.0 - 0.09 + 0.02, -0.1 + 0.02}, row{true, 0, 1.02, -0.08},
                         row{false, 300, 1.02, -0.08}}) {
        // The switch and the temperature are run-wide values, not arguments, so they have to be
        // set before the energies are asked for.
        cn::varshniparametersonl = r.on;
        sq3::mod_global_parameters::lattice_temp = r.t;
        EXPECT_NEAR(sq3::cb_energy(n, 1, {}), r.cb, 1e-12) << r.on << " " << r.t;
        EXPECT_NEAR(sq3::vb_energy(n, 1, {}), r.vb, 1e-12) << r.on << " " << r.t;
    }
}

// Order matters here: the Varshni term is applied to each end binary with its own pair, and only
// then come the interpolation, the bowing and the band shift. Applying one averaged pair to the
// interpolated energy would give another result, because the two binaries have different alpha and
// beta.
TEST_F(BandEnergies, TernaryShiftsEndBinariesBeforeInterpolating) {
    auto t = zb_ternary(zb_binary(1.0, 0.1), zb_binary(2.0, 0.3));
    t.bow_band_shift = 0.4;
    t.band_shift_value = 0.05;
    // Three alphas come first, then three betas, so the first conduction band has alpha 1e-3 eV/K
    // and beta 100 K.
    t.binary_1mx.varshni_parameters = {1e-3, 0, 0, 100, 0, 0};
    const int n = add(2, t);
    // 0.5 * 0.1 + 0.5 * 0.3 = 0.2 from the binaries, less the bowing 0.25 * 0.4 = 0.1, plus the
    // alloy's own shift 0.05, gives 0.15 eV.
    EXPECT_NEAR(sq3::band_shift(n, {0.5}), 0.15, 1e-12);
    cn::varshniparametersonl = true;
    sq3::mod_global_parameters::lattice_temp = 300;
    // At 300 K this makes ea = 1.0 - 0.09 = 0.91 eV and eb = 2.0 - 0.225 = 1.775 eV.
    const double ea = 1.0 - 5e-4 * 9e4 / 500, eb = 2.0 - 1e-3 * 9e4 / 400;
    // At x = 0 and x = 1 the bowing term is zero and one binary is left, which shows that x
    // belongs to binary_x. At x = 0.3 the bowing takes off 0.21 * 0.4 = 0.084 eV.
    for (double x : {0.0, 0.3, 1.0})
        EXPECT_NEAR(sq3::cb_energy(n, 1, {x}),
                    x * ea + (1 - x) * eb - x * (1 - x) * 0.4 + sq3::band_shift(n, {x}), 1e-12);
    // Both binaries have -0.1 eV, the valence bowing takes off 0.25 * 0.2 = 0.05 eV and the shift
    // adds 0.15 eV, so the energy is zero although the Varshni law is on.
    EXPECT_NEAR(sq3::vb_energy(n, 1, {0.5}), -0.1 - 0.05 + 0.15, 1e-12);
}

// Band numbers count from 1. Number 4 lies above the three bands of a full record, number 0 below
// the first, and band 3 of the alloy exists in just one of its binaries; each case has its own
// message. A model kind without records stops the three accessors in their own words.
TEST_F(BandEnergies, StopsOnBandsAndKinds) {
    // The band counts drop to 2 while the energy lists keep three entries, so a refusal of band 3
    // must come from the count and not from the length of a list.
    auto small = zb_binary(2.0);
    small.conduction_bands = 2;
    small.valence_bands = 2;
    const int bin = add(1, zb_binary());
    // The names B1.000000 and B2.000000 in the expected text come from zb_binary, which builds
    // them from the energy argument. The alloy gets a name of its own to show that the message
    // quotes the material and not its number.
    const int ter = add(4 - 2, zb_ternary(zb_binary(), small), "AlloyAB");
    const int odd = add_unknown(5);
    cn::varshniparametersonl = false;
    struct row {
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    const std::vector<row> rows = {
        {[&] { sq3::cb_energy(bin, 4, {}); },
         {" ERROR in FUNCTION cb_energy_zb_binary_dflt(nm,bn) called by ",
          " FUNCTION cb_energy(material_number,band_number,alloyc).",
          " Can`t display cb_energy - requested c. band            4  undefined!"}},
        {[&] { sq3::vb_energy(ter, 4, {0.5}); },
         {" ERROR in FUNCTION vb_energy_zb_ternary_dflt(nm,bn) called by",
          " FUNCTION vb_energy(material_number,band_number,alloyc).",
          " Can`t display vb_energy - requested val. band            4  undefined!"}},
        {[&] { sq3::cb_energy(bin, 0, {}); },
         {" Error cb_energy: conduction band           0 of material material1 is undefined; the material "
          "has 3 "
          "conduction bands."}},
        {[&] { sq3::cb_energy(ter, 3, {0.5}); },
         {" Error cb_energy: conduction band           3 of material AlloyAB is undefined; binary(x) "
          "B1.000000 has 3, "
          "binary(1-x) B2.000000 has 2 conduction bands."}},
        {[&] { sq3::cb_energy(odd, 1, {}); },
         {" Can`t use material model - not implemented yet.",
          "!--------------------------------------------------------------!",
          "! Got troubles in FUNCTION cb_energy.                          !",
          "!--------------------------------------------------------------!", ""}},
        {[&] { sq3::vb_energy(odd, 1, {}); },
         {" Can`t use material model - not implemented yet",
          "!--------------------------------------------------------------!",
          "! Got troubles in FUNCTION vb_energy                           !",
          "!--------------------------------------------------------------!", ""}},
        {[&] { sq3::band_shift(odd, {}); },
         {"!--------------------------------------------------------------!",
          "! Got troubles in FUNCTION band_shift                          !",
          "!--------------------------------------------------------------!", "",
          " Can`t use material model - not implemented yet"}},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1) << c.out;
        // The whole output is compared, line by line, so an added blank line or a changed order of
        // lines fails here as well.
        EXPECT_EQ(lines(c.out), r.lines);
    }
    // A fourth conduction band gets an energy, but the Varshni list keeps its six numbers, which
    // are pairs for three bands. With the law off the band can be read at 3.0 eV; with it on there
    // is no pair for band 4 and the same call has to stop.
    auto four = zb_binary();
    four.conduction_bands = 4;
    four.conduction_band_energies.push_back(3.0);
    const int b4 = add(1, four);
    EXPECT_NEAR(sq3::cb_energy(b4, 4, {}), 3.0, 1e-12);
    cn::varshniparametersonl = true;
    const auto c = run_captured([&] { sq3::cb_energy(b4, 4, {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(contains(c.out, "Error cb_energy: Varshni pair of conduction band           4")) << c.out;
}

TEST_F(BandEnergies, GaAsAndInGaAsGapsFromTheDatabase) {
    load_database({{1, "GaAs"}, {2, "In(x)Ga(1-x)As"}});
    cn::varshniparametersonl = true;
    sq3::mod_global_parameters::lattice_temp = 300;
    const double dso_gaas = 0.341;
    // A third of the spin-orbit splitting is taken off because the valence energy stands for the
    // mean of the three valence bands, whose top lies that much higher.
    EXPECT_NEAR(sq3::cb_energy(1, 1, {}) - sq3::vb_energy(1, 1, {}) - dso_gaas / 3, 1.4224821, 1e-6);
    // In0.53Ga0.47As: Delta_so interpolated with its bowing 0.15 eV.
    const double x = 0.53;
    // 0.2067 + 0.1603 - 0.0374 = 0.3296 eV, of which a third, about 0.110 eV, comes off the band
    // distance.
    const double dso = x * 0.39 + (1 - x) * 0.341 - x * (1 - x) * 0.15;
    EXPECT_NEAR(sq3::cb_energy(2, 1, {x}) - sq3::vb_energy(2, 1, {x}) - dso / 3, 0.737, 2e-3);
}

// The mass list is flat, and a band's share is its length divided by the number of bands. Six
// masses for two bands give three each, so band 2 starts at the fourth value; three valence masses
// for three bands give one each, so band 3 has 0.2.
TEST_F(BandEnergies, MassesTakeTheirShareOfTheList) {
    auto two = zb_binary();
    two.conduction_bands = 2;
    two.conduction_band_masses = {1, 2, 3, 4, 5, 6};
    const int n = add(1, two);
    EXPECT_EQ(sq3::cb_masses(n, 1, {}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(sq3::cb_masses(n, 2, {}), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(sq3::vb_masses(n, 3, {}), (std::vector<double>{0.2}));

    // Five masses cannot be split evenly between two bands, so the accessor stops instead of
    // cutting a share short.
    two.conduction_band_masses.pop_back();
    const int bad = add(1, two);
    auto c = run_captured([&] { sq3::cb_masses(bad, 1, {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(lines(c.out), (std::vector<std::string>{
                                "!--------------------------------------------------------------!",
                                "! Got troubles in FUNCTION cb_masses                           !",
                                "!--------------------------------------------------------------!", "",
                                " The total number of values for masses in the conduction bands is",
                                " not an integer multiple of the number of conduction bands.",
                                " Change your input (or database) to a consistent parameter set ",
                                " for the binary I was looking for."}));

    const int t = add(2, zb_ternary(zb_binary(), zb_binary(2.0)));
    // Both binaries hold 0.2, 0.3, 0.3 for band 2, so interpolation changes nothing and what
    // remains is the bowing, 0.25 * 0.04 = 0.01.
    const auto m = sq3::cb_masses(t, 2, {0.5});
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0], 0.2 - 0.01, 1e-12);
    EXPECT_NEAR(m[1], 0.3 - 0.01, 1e-12);
}

// The two binaries differ in their number of conduction bands and in the degeneracy of band 1.
// Questions about a band they share still get an answer, while the count of conduction bands has
// no single value and stops.
TEST_F(BandEnergies, NonparabolicitiesCountsAndDegeneracies) {
    const int bin = add(1, zb_binary());
    auto other = zb_binary(2.0);
    other.conduction_band_degeneracies = {4, 8, 6};
    other.conduction_bands = 2;
    other.conduction_band_nonparabolicities = {0.2, 0};
    const int ter = add(2, zb_ternary(zb_binary(), other));
    // 0.5 * 0.6 + 0.5 * 0.2 = 0.4, less the bowing 0.25 * 0.4 = 0.1.
    EXPECT_NEAR(sq3::cb_nonpar(ter, 1, {0.5}), 0.4 - 0.1, 1e-12);
    EXPECT_EQ(sq3::num_vbands(ter), 3);
    EXPECT_EQ(sq3::cb_degeneracy(bin, 2), 8);
    // Degeneracies are not interpolated: band 2 has 8 in both binaries and gives 8, whereas band 1
    // has 2 and 4 and is refused below.
    EXPECT_EQ(sq3::cb_degeneracy(ter, 2), 8);

    struct row {
        std::function<void()> call;
        std::string expected;
    };
    const std::vector<row> rows = {
        {[&] { sq3::cb_degeneracy(ter, 1); }, " Can`t alloy binaries with different band degeneracies. "},
        {[&] { sq3::cb_nonpar(bin, 4, {}); },
         " Can`t display cb_nonpar - requested val. band            4  undefined!"},
        {[&] { sq3::vb_degeneracy(bin, 4); },
         " Can`t use vb_degeneracy - requested val. band            4  undefined!"},
        {[&] { sq3::num_cbands(ter); }, " num_cbands(...).                                          \n Error "
                                        "num_cbands: the end binaries of material "
                                        "material2 have different band counts; binary(x) B1.000000 has 3, "
                                        "binary(1-x) B2.000000 has 2 conduction "
                                        "bands."},
        {[&] { sq3::vb_masses(ter, 0, {0.5}); },
         " Error vb_masses: valence band           0 of material material2"},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1) << r.expected;
        // A fragment is enough here, unlike the full comparison of the energy messages, so the
        // frame around the text may change without failing this test.
        EXPECT_TRUE(contains(c.out, r.expected)) << c.out;
    }
}
