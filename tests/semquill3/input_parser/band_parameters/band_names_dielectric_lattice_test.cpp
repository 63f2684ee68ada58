// Band names, dielectric constants, the polar constant, lattice constants at
// the lattice temperature and the primitive-cell volume.
#include "band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "store_data/potentials/mod_default.hpp"

namespace cn = sq3::control_numeric;
using test_support::run_captured;

namespace {
class MaterialConstants : public BandFixture {};
} // namespace

// Names come back padded with blanks to 30 characters: 3 + 27 for the placeholder of a band
// without a name, 2 + 28 for "so". Trailing blanks in the crystal type are accepted, but a leading
// blank or capital letters are not.
TEST_F(MaterialConstants, BandNames) {
    EXPECT_EQ(sq3::getbandname("wz", "el", 2, "long"), std::string("---").append(27, ' '));
    EXPECT_EQ(sq3::getbandname("zb  ", "hl", 3, "short"), std::string("so").append(28, ' '));
    EXPECT_EQ(sq3::getbandname("wz", "hl", 3, "long").substr(0, 28), "crystal field split-off hole");
    struct row {
        const char *crystal, *charge;
        int band;
        const char* form;
        const char* message;
    };
    // Some rows hold two wrong arguments to fix the order of the checks. With a bad crystal type
    // and band 7 the crystal type is reported; with a bad charge and band 7 the band is. So the
    // crystal type is checked before the band, and the band before the charge.
    for (const row& r :
         {row{"ZB", "el", 1, "long", " Error GetBandName: crystalC ill-defined. crystalC = ZB"},
          row{" zb", "el", 7, "long", " Error GetBandName: crystalC ill-defined. crystalC =  zb"},
          row{"zb", "xx", 7, "long",
              " Error GetBandName: band out of range (1 <= band <= 3). band =            7"},
          row{"zb", "xx", 1, "long", " Error GetBandName: chargeC ill-defined. chargeC = xx"},
          row{"zb", "el", 1, "Long",
              " Error GetBandName: long_or_shortC ill-defined. long_or_shortC = Long"}}) {
        const auto c = run_captured([&] { sq3::getbandname(r.crystal, r.charge, r.band, r.form); });
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(lines(c.out), std::vector<std::string>{r.message});
    }
}

TEST_F(MaterialConstants, DielectricConstants) {
    auto a = zb_binary();
    a.static_dielectric_constants = {10, 10, 10};
    const int n = add(1, a);
    EXPECT_NEAR(sq3::aver_st_dielc(n, {}), 10.0, 1e-12);
    // 12.9 * 10.9 / (12.9 - 10.9) = 140.61 / 2 = 70.305.
    EXPECT_NEAR(sq3::epsilon_polar(12.9, 10.9), 70.305, 1e-3);
    auto t = zb_ternary(zb_binary(), a);
    t.bow_st_dielc = {1, 1, 1};
    t.bow_op_dielc = 2;
    const int m = add(2, t);
    // 0.5 * 12 + 0.5 * 10 = 11, less 0.25 * 1. The optical constant is 10 in both binaries and
    // loses 0.25 * 2 = 0.5, and at x = 1 the phonon energy is that of binary_x alone.
    EXPECT_NEAR(sq3::st_dielc(m, {0.5})[1], 11 - 0.25, 1e-12);
    EXPECT_NEAR(sq3::op_dielc(m, {0.5}), 10 - 0.5, 1e-12);
    EXPECT_NEAR(sq3::lo_phonon_energy(m, {1.0}), 0.036, 1e-12);

    // `a` is reused for two further materials. Records are taken by value, so changing it here
    // leaves those already added as they were.
    a.static_dielectric_constants = {-10, 10, 10};
    const int neg = add(1, a);
    a.static_dielectric_constants = {10, 10};
    const int two = add(1, a);
    struct row {
        std::function<void()> call;
        std::string expected;
    };
    // The polar constant needs a static value above the optical one: the swapped pair would come
    // out negative and the equal pair has a zero difference, and both end in the same message. One
    // negative component makes the product of the three negative, and two components are too few.
    const std::vector<row> rows = {
        {[] { sq3::epsilon_polar(10.9, 12.9); }, " Error epsilon_polar: eps_polar <= 0."},
        {[] { sq3::epsilon_polar(10.9, 10.9); }, " Error epsilon_polar: eps_polar <= 0."},
        {[&] { sq3::aver_st_dielc(neg, {}); }, " Error aver_st_dielc: the product of the static dielectric"},
        {[&] { sq3::aver_st_dielc(two, {}); },
         " Error mod_aver_st_dielc: Expected size should be equal to 3."},
        {[&] { sq3::op_dielc(add_unknown(0), {}); },
         "! Got troubles in FUNCTION op_dielc.                           !"},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1) << r.expected;
        EXPECT_TRUE(contains(c.out, r.expected)) << c.out;
    }
}

TEST_F(MaterialConstants, LatticeConstantsAtTheLatticeTemperature) {
    load_database({{1, "GaAs"}, {2, "In(x)Ga(1-x)As"}});
    struct row {
        bool on;
        double t;
        double gaas; // nm, the unit of the database
    };
    // The reference temperature is 300 K, so the second row equals the first although the law is
    // on. At 400 K GaAs gains 100 * 3.88e-6 = 3.88e-4 nm. The last row leaves the law on at 400 K,
    // and the alloy check after the loop relies on that, so the order of the rows matters.
    for (const row& r : {row{false, 400, 0.565325}, row{true, 300, 0.565325}, row{true, 400, 0.5657130}}) {
        cn::latticeconstantstempcoeffonl = r.on;
        sq3::mod_global_parameters::lattice_temp = r.t;
        const auto a = sq3::lattice_co(1, {});
        ASSERT_EQ(a.size(), 3u);
        EXPECT_NEAR(a[0], r.gaas, 1e-9) << r.on << " " << r.t;
    }
    // Each end binary moves with its own coefficient: InAs 2.74e-6 nm/K.
    EXPECT_NEAR(sq3::lattice_co(2, {0.5})[2], 0.5 * (0.60583 + 2.74e-4) + 0.5 * 0.5657130, 1e-9);
    // A quarter of the cube: 5.65325^3 / 4 = 45.1684. The second length is 99 to show that it
    // plays no part for zincblende.
    EXPECT_NEAR(sq3::getprimitiveunitcellvolume("zb", 5.65325, 99), 45.1684, 1e-4);
    EXPECT_NEAR(sq3::getprimitiveunitcellvolume("wz", 3.189, 5.185),
                sq3::getprimitiveunitcellvolume("wurtzite", 3.189, 5.185), 0);
    const auto c = run_captured([] { sq3::getprimitiveunitcellvolume("Zincblende", 1, 1); });
    EXPECT_EQ(c.message, "Error GetPrimitiveUnitCellVolume: CrystalTypeC ill-defined.");
}

// The vector form of the temperature law, a(T) = a(300 K) + (T - 300 K) c:
// GaAs moves by 3.88e-6 nm/K (0.565325 nm at 300 K, 0.565713 nm at 400 K);
// with the law switched off nothing moves; the coefficients may be the
// constants themselves.
TEST_F(MaterialConstants, TemperatureLawOfAVectorOfLatticeConstants) {
    // `a` and `c` are the expected first and second components. They are the same number, once
    // written out and once as the formula; the third component has a zero coefficient and must
    // stay put.
    const struct {
        bool on;
        double t, a, c;
    } cases[] = {
        {true, 400, 0.5657130, 0.565325 + 100 * 3.88e-6},
        {true, 200, 0.5649370, 0.565325 - 100 * 3.88e-6},
        {false, 400, 0.565325, 0.565325},
    };
    for (const auto& r : cases) {
        cn::latticeconstantstempcoeffonl = r.on;
        std::vector<double> a{0.565325, 0.565325, 0.565325};
        sq3::latticeconsttemperaturedepp(r.t, {3.88e-6, 3.88e-6, 0.0}, a);
        EXPECT_NEAR(a[0], r.a, 1e-9) << r.on << " " << r.t;
        EXPECT_NEAR(a[1], r.c, 1e-9) << r.on << " " << r.t;
        EXPECT_NEAR(a[2], 0.565325, 1e-12) << r.on << " " << r.t;
    }
    cn::latticeconstantstempcoeffonl = true;
    // One vector serves as coefficients and as constants. At 301 K the step is 1 K, so each
    // element gains its own value and doubles: 0.5 becomes 1 and 2 becomes 4.
    std::vector<double> same{0.5, 2.0};
    sq3::latticeconsttemperaturedepp(301, same, same);
    EXPECT_NEAR(same[0], 1.0, 1e-12);
    EXPECT_NEAR(same[1], 4.0, 1e-12);
}
