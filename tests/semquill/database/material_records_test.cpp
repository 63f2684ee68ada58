// The operations of the material records: alloy interpolation of every kind, the crystal formulas of
// zincblende and wurtzite, the mobility and recombination models, and the shipped tables checked against
// the published numbers they come from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "database_fixture.hpp"
#include "numerics/units.hpp"

using semquill::MaterialDb;
using sq_test::has;
using sq_test::loadDatabase;
using test_support::run_stopping;

namespace {

// Lattice constants (angstrom) 5, 6, 7, 8 of four binaries and ternaries of them with bowing 0.4 (AB),
// 0.2 (BC), 0.6 (CA), 0.3 (CD), 0.5 (AD); AB2 has the bowing sets 1.0 (x = 1) and 0.2 (x = 0).
const std::string alloys =
    "binary_zb { name = \"A\" valence = III_V lattice_consts { a = 5 } }\n"
    "binary_zb { name = \"B\" valence = III_V lattice_consts { a = 6 } }\n"
    "binary_zb { name = \"C\" valence = III_V lattice_consts { a = 7 } }\n"
    "binary_zb { name = \"D\" valence = III_V lattice_consts { a = 8 } }\n"
    "bowing_zb { name = \"bx\" valence = III_V lattice_consts { a = 1.0 } }\n"
    "bowing_zb { name = \"b1x\" valence = III_V lattice_consts { a = 0.2 } }\n"
    "bowing_zb { name = \"same\" valence = III_V lattice_consts { a = 0.4 } }\n"
    "ternary_zb { name = \"AB\" valence = III_V binary_x = \"A\" binary_1_x = \"B\" lattice_consts { a = 0.4 "
    "} }\n"
    "ternary_zb { name = \"BC\" valence = III_V binary_x = \"B\" binary_1_x = \"C\" lattice_consts { a = 0.2 "
    "} }\n"
    "ternary_zb { name = \"CA\" valence = III_V binary_x = \"C\" binary_1_x = \"A\" lattice_consts { a = 0.6 "
    "} }\n"
    "ternary_zb { name = \"CD\" valence = III_V binary_x = \"C\" binary_1_x = \"D\" lattice_consts { a = 0.3 "
    "} }\n"
    "ternary_zb { name = \"AD\" valence = III_V binary_x = \"A\" binary_1_x = \"D\" lattice_consts { a = 0.5 "
    "} }\n"
    "ternary2_zb { name = \"AB2\" valence = III_V binary_x = \"A\" binary_1_x = \"B\" bowing_x = \"bx\" "
    "bowing_1_x = \"b1x\" }\n"
    "ternary2_zb { name = \"BA2\" valence = III_V binary_x = \"B\" binary_1_x = \"A\" bowing_x = \"b1x\" "
    "bowing_1_x = \"bx\" }\n"
    "ternary2_zb { name = \"ABsame\" valence = III_V binary_x = \"A\" binary_1_x = \"B\" bowing_x = \"same\" "
    "bowing_1_x = \"same\" }\n"
    "quaternary_zb { name = \"Q3\" valence = III_V binary1 = \"A\" binary2 = \"B\" binary3 = \"C\" "
    "ternary12 = \"AB\" ternary23 = \"BC\" ternary13 = \"CA\" lattice_consts { a = 0.7 } }\n"
    "quaternary_zb { name = \"Q3t2\" valence = III_V binary1 = \"A\" binary2 = \"B\" binary3 = \"C\" "
    "ternary12 = \"AB2\" ternary23 = \"BC\" ternary13 = \"CA\" }\n"
    "quaternary_zb { name = \"Q3t2r\" valence = III_V binary1 = \"A\" binary2 = \"B\" binary3 = \"C\" "
    "ternary12 = \"BA2\" ternary23 = \"BC\" ternary13 = \"CA\" }\n"
    "quaternary4_zb { name = \"Q4\" valence = III_V binary1 = \"A\" binary2 = \"B\" binary3 = \"C\" "
    "binary4 = \"D\" ternary12 = \"AB\" ternary23 = \"BC\" ternary34 = \"CD\" ternary14 = \"AD\" "
    "lattice_consts { a = 0.9 } }\n";

// The lattice constant (nm) at 300 K, where the expansion does not enter.
double latticeA(const MaterialDb& m, double x, double y) {
    return m.latticeConstants(300, x, y, 0)[0];
}

double ternary(double x, double a, double b, double c) {
    return x * a + (1 - x) * b - x * (1 - x) * c;
}

} // namespace

TEST(MaterialRecords, AlloyInterpolation) {
    const auto l = loadDatabase(alloys);
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    const double A = 0.5, B = 0.6, C = 0.7, D = 0.8; // nm
    struct Row {
        const char* material;
        double x, y, expected; // nm
    };
    const Row rows[] = {
        {"A", 0.3, 0.9, A},
        {"AB", 1, 0, A},
        {"AB", 0, 0, B},
        {"AB", 0.5, 0, (A + B) / 2 - 0.04 / 4},
        {"AB2", 0.25, 0, ternary(0.25, A, B, 0.25 * 0.1 + 0.75 * 0.02)},
        {"ABsame", 0.3, 0, ternary(0.3, A, B, 0.04)},
        {"Q3", 1, 0, A},
        {"Q3", 0, 1, B},
        {"Q3", 0, 0, C},
        {"Q3", 0.3, 0.7, ternary(0.3, A, B, 0.04)},
        {"Q3", 0.2, 0.3, 0.2 * A + 0.3 * B + 0.5 * C - 0.06 * 0.04 - 0.15 * 0.02 - 0.1 * 0.06 - 0.03 * 0.07},
        {"Q4", 1, 1, A},
        {"Q4", 0, 1, B},
        {"Q4", 0, 0, C},
        {"Q4", 1, 0, D},
        {"Q4", 0.4, 1, ternary(0.4, A, B, 0.04)},
        // A ternary with composition-dependent bowing on the quaternary's edge: the quaternary equals it,
        // whichever of the edge's binaries is its "binary_x".
        {"Q3t2", 0.25, 0.75, ternary(0.25, A, B, 0.25 * 0.1 + 0.75 * 0.02)},
        {"Q3t2r", 0.25, 0.75, ternary(0.25, A, B, 0.25 * 0.1 + 0.75 * 0.02)},
        {"Q3t2", 0, 0, C},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(latticeA(l.material(r.material), r.x, r.y), r.expected, 1e-14)
            << r.material << " at " << r.x << ", " << r.y;
    // BA2 is AB2 written the other way round.
    EXPECT_NEAR(latticeA(l.material("BA2"), 0.75, 0), latticeA(l.material("AB2"), 0.25, 0), 1e-14);
}

TEST(MaterialRecords, ZincblendeAndWurtziteGeometry) {
    const auto l =
        loadDatabase("binary_zb { name = \"ZB\" valence = III_V lattice_consts { a = 5.65 "
                     "a_expansion = 0.001 } }\n"
                     "binary_wz { name = \"WZ\" valence = III_V lattice_consts { a = 3.2 c = 5.2 } }\n");
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    const MaterialDb& zb = l.material("ZB");
    const MaterialDb& wz = l.material("WZ");
    struct Reduced {
        const MaterialDb* m;
        std::array<int, 3> in, out;
    };
    for (const Reduced& r : {Reduced{&zb, {0, 0, 1}, {0, 1, 1}}, Reduced{&zb, {1, 1, 1}, {1, 1, 1}},
                             Reduced{&zb, {2, 2, 0}, {2, 1, 1}}, Reduced{&wz, {2, 0, 4}, {1, 0, 2}},
                             Reduced{&wz, {0, 0, -3}, {0, 0, -1}},
                             // Sums of two indices past the int range reduce all the same.
                             Reduced{&zb, {2147483646, 2147483646, 0}, {2, 1, 1}},
                             Reduced{&zb, {-2147483646, 0, -2147483646}, {-1, -1, -2}},
                             Reduced{&wz, {2147483646, -2147483646, 0}, {1, -1, 0}}})
        EXPECT_EQ(r.m->reducedIndices(r.in), r.out) << r.in[0] << r.in[1] << r.in[2];
    EXPECT_NEAR(zb.layerSpacing({2147483646, 2147483646, 0}, 300, 0, 0, 0),
                zb.layerSpacing({1, 1, 0}, 300, 0, 0, 0), 1e-15);
    // A plane whose reduced form has indices beyond the range stops naming it.
    const auto beyond = run_stopping([&] { zb.reducedIndices({2147483646, 2147483645, 0}); });
    EXPECT_TRUE(beyond.stopped);
    EXPECT_TRUE(has(beyond.out, "ERROR: Miller indices (2147483646, 2147483645, 0) reduce to indices beyond "
                                "2147483646 (ZincblendeDb::doReducedIndices)!"))
        << beyond.out;

    EXPECT_NEAR(zb.layerSpacing({0, 0, 1}, 300, 0, 0, 0), 0.2825, 1e-15);
    EXPECT_NEAR(zb.layerSpacing({1, 1, 1}, 300, 0, 0, 0), 0.565 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(wz.layerSpacing({0, 0, 1}, 300, 0, 0, 0), 0.52, 1e-15);
    EXPECT_NEAR(zb.latticeConstants(0, 0, 0, 0)[2], 0.565 - 300 * 0.0001, 1e-15);
    const semquill::Matrix3 v = wz.latticeVectors(300, 0, 0, 0);
    EXPECT_NEAR(v(0, 0), std::sqrt(3.0) / 2 * 0.32, 1e-15);
    EXPECT_NEAR(v(0, 1), -0.16, 1e-15);
    EXPECT_NEAR(v(2, 2), 0.52, 1e-15);

    // Indices without a reduced form stop instead of dividing by zero.
    for (const MaterialDb* m : {&zb, &wz}) {
        const auto r = run_stopping([&] { m->reducedIndices({0, 0, 0}); });
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(has(r.out, "ERROR: Miller indices (0, 0, 0) have no reduced form")) << r.out;
        EXPECT_TRUE(run_stopping([&] { m->layerSpacing({0, 0, 0}, 300, 0, 0, 0); }).stopped);
    }
}

TEST(MaterialRecords, BandsAndBandOffsets) {
    const auto l = loadDatabase(
        "binary_zb { name = \"ZB\" valence = III_V conduction_bands { Gamma { bandgap = 1.5 mass = 0.1 } "
        "L { bandgap = 1.8 defpot_absolute = -2 defpot_uniaxial = 3 } Delta { bandgap = 1.2 mass_l = 0.9 "
        "mass_t = 0.2 defpot_uniaxial = 5 } } valence_bands { bandoffset = -1 delta_SO = 0.3 } "
        "kp_6_bands { L = -16 M = -4 N = -18 kappa = 1.5 } }\n"
        "binary_wz { name = \"WZ\" valence = III_V conduction_bands { Gamma { bandgap = 3.5 } } "
        "valence_bands { bandoffset = -2 delta = [0.01, 0.02, 0] } }\n");
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    const MaterialDb& zb = l.material("ZB");
    const MaterialDb& wz = l.material("WZ");
    // Without Varshni parameters the gaps do not change with T (beta 0 at T = 0 would give 0/0).
    const double top = -1 + 0.1;
    EXPECT_NEAR(zb.bandOffset(8, 10, 0, 0, 0), top, 1e-15);
    EXPECT_NEAR(zb.bandOffset(16, 10, 0, 0, 0), top, 1e-15);
    EXPECT_NEAR(zb.bandOffset(32, 10, 0, 0, 0), top - 0.3, 1e-15);
    EXPECT_NEAR(zb.bandOffset(1, 10, 0, 0, 0), top + 1.5, 1e-15);
    // The Delta valley stands for band type 2 when the record gives it.
    EXPECT_NEAR(zb.bandOffset(2, 10, 0, 0, 0), top + 1.2, 1e-15);
    EXPECT_EQ(zb.inverseMassTensor(2, 0, 0, 0), (std::array<double, 3>{1 / 0.9, 1 / 0.2, 1 / 0.2}));
    EXPECT_EQ(zb.deformationPotentialsCb(2, 0, 0, 0), (std::array<double, 2>{0, 5}));
    EXPECT_EQ(zb.deformationPotentialsCb(4, 0, 0, 0), (std::array<double, 2>{-2, 3}));
    const auto kp = zb.kp6Parameters(0, 0, 0);
    EXPECT_EQ(kp[0], -16);
    EXPECT_EQ(kp[2], -4);
    EXPECT_NEAR(kp[5], -9 - 4.5 - 1, 1e-14);
    EXPECT_NEAR(kp[6], -9 + 4.5 + 1, 1e-14);
    // Wurtzite with d3 = 0: light hole at Ev + max(d1 - d2, 0), Gamma above the higher of HH and LH.
    EXPECT_NEAR(wz.bandOffset(8, 10, 0, 0, 0), -2 + 0.03, 1e-15);
    EXPECT_NEAR(wz.bandOffset(16, 10, 0, 0, 0), -2, 1e-15);
    EXPECT_NEAR(wz.bandOffset(32, 10, 0, 0, 0), -2 - 0.01, 1e-15);
    EXPECT_NEAR(wz.bandOffset(1, 10, 0, 0, 0), -2 + 0.03 + 3.5, 1e-15);

    struct Stop {
        std::function<void()> call;
        const char* message;
    };
    const Stop stops[] = {
        {[&] { zb.bandOffset(3, 300, 0, 0, 0); }, "\nERROR: Unknown band type (MaterialDb::band)!\n"},
        {[&] { zb.gFactor(64, 0, 0, 0); }, "\nERROR: Unknown band type (MaterialDb::band)!\n"},
        {[&] { zb.deformationPotentialsCb(8, 0, 0, 0); },
         "\nERROR: Incorrect band type (ZincblendeDb::doDeformationPotentialsCb)!\n"},
        {[&] { wz.deformationPotentialsCb(4, 0, 0, 0); },
         "\nERROR: Incorrect band type (WurtziteDb::doDeformationPotentialsCb)!\n"},
        {[&] { wz.bandOffset(2, 300, 0, 0, 0); }, "\nERROR: Unknown band type (WurtziteDb::doBandOffset)!\n"},
    };
    for (const Stop& s : stops) {
        const auto r = run_stopping(s.call);
        EXPECT_TRUE(r.stopped) << s.message;
        EXPECT_EQ(r.out, s.message);
    }
}

TEST(MaterialRecords, MobilityAndRecombination) {
    const auto l = loadDatabase(
        "binary_zb { name = \"GaAs\" valence = III_V mobility_constant { electrons { mumax = 8000 exponent = "
        "2 } } "
        "mobility_masetti { holes { mumax = 400 mumin1 = 50 mumin2 = 60 mu1 = 30 pc = 0 cr = 1e17 cs = 1e19 "
        "alpha = 0.7 beta = 2 } } "
        "mobility_minimos { electrons { muL300 = 1000 muLImin300 = 100 muLIexpTabove = 1.5 muLIexpTbelow = "
        "0.5 "
        "TSwitch = 200 Cref300 = 1e17 alpha300 = 0.7 } } "
        "recombination { SRH { tau_n = 1e-9 tau_p = 2e-9 nref_n = 1e17 nref_p = 1e17 } Auger { } } }\n"
        "binary_zb { name = \"OnlyMasetti\" valence = III_V mobility_masetti { } }\n");
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    const MaterialDb& gaas = l.material("GaAs");
    const double mu = 8000 * semquill::Units::cm2 / semquill::Units::s;
    EXPECT_NEAR(gaas.mobility(1, 0, 300, 1e3, 0, 0, 0), mu, 1e-10 * mu);
    EXPECT_NEAR(gaas.mobility(1, 0, 600, 0, 0, 0, 0), mu / 4, 1e-10 * mu);
    // Masetti with pc = 0 adds mumin1 in full; at N = 0 the last term vanishes.
    const double cm2s = semquill::Units::cm2 / semquill::Units::s;
    EXPECT_NEAR(gaas.mobilityMasetti(1, 300, 0, 0, 0, 0), (50 + 400 - 60) * cm2s, 1e-9 * cm2s);
    // Minimos: both branches meet at TSwitch = 200 K.
    const double below = gaas.mobilityMinimos(0, 200 - 1e-9, 1e18 / semquill::Units::cm3, 0, 0, 0);
    const double at = gaas.mobilityMinimos(0, 200, 1e18 / semquill::Units::cm3, 0, 0, 0);
    EXPECT_NEAR(below, at, 1e-8 * at);
    EXPECT_EQ(l.material("OnlyMasetti").mobility(3, 0, 300, 0, 0, 0, 0), 0);

    const double ni = 1e-15, n = 1e-12;
    EXPECT_EQ(gaas.recombinationSrh(0, n, ni * ni / n, ni, 0, 0, 0), 0);
    EXPECT_EQ(gaas.recombinationSrh(0, n, 0.5 * ni * ni / n, ni, 0, 0, 0), 0);
    EXPECT_GT(gaas.recombinationSrh(0, n, n, ni, 0, 0, 0), 0);
    EXPECT_EQ(gaas.recombinationAuger(n, n, ni, 0, 0, 0), 0);
    EXPECT_EQ(gaas.recombination(3, 0, n, n, ni, 0, 0, 0), gaas.recombinationSrh(0, n, n, ni, 0, 0, 0));
    // A caller's density floor lifts n in the coefficient only: the excess n p - ni^2 of the unfloored
    // densities drives the rate, so equilibrium stays free of it. The SRH denominator tau_p (n + ni) +
    // tau_n (p + ni) takes the floored n (tau_p = 2 tau_n here).
    const double floored = 1e3 * n, p = 4 * n;
    EXPECT_EQ(
        gaas.recombinationSrh(0, semquill::RecombinationDensities{floored, ni * ni / n, ni, 0}, 0, 0, 0), 0);
    EXPECT_EQ(gaas.recombinationAuger(semquill::RecombinationDensities{floored, ni * ni / n, ni, 0}, 0, 0, 0),
              0);
    const double excess = n * p - ni * ni;
    const double ratio =
        gaas.recombinationSrh(0, n, p, ni, 0, 0, 0) /
        gaas.recombinationSrh(0, semquill::RecombinationDensities{floored, p, ni, excess}, 0, 0, 0);
    EXPECT_NEAR(ratio, (2 * (floored + ni) + p + ni) / (2 * (n + ni) + p + ni), 1e-12 * ratio);

    struct Stop {
        std::function<void()> call;
        const char* message;
    };
    const Stop stops[] = {
        {[&] { gaas.mobility(0, 0, 300, 0, 0, 0, 0); },
         "ERROR: Mobility model 'none' not supported for material 'GaAs'!\n"},
        {[&] { gaas.mobility(4, 0, 300, 0, 0, 0, 0); },
         "ERROR: Mobility model 'Arora' not supported for material 'GaAs'!\n"},
        {[&] { gaas.recombination(5, 0, n, n, ni, 0, 0, 0); },
         "ERROR: Some selected recombination model(s) not supported for material 'GaAs'!\n"},
    };
    for (const Stop& s : stops) {
        const auto r = run_stopping(s.call);
        EXPECT_TRUE(r.stopped) << s.message;
        EXPECT_EQ(r.out, s.message);
    }
}

// Gamma minus heavy-hole edge of the shipped tables against the published gaps.
TEST(MaterialRecords, ShippedTablesGiveThePublishedGaps) {
    const auto zb = sq_test::openDatabase(sq_test::installFolder + "/syntax/zincblende.in");
    ASSERT_FALSE(zb.result.stopped) << zb.result.out;
    const auto wz = sq_test::openDatabase(sq_test::installFolder + "/syntax/wurtzite.in");
    ASSERT_FALSE(wz.result.stopped) << wz.result.out;
    const auto gap = [](const MaterialDb& m, double T, double x, double y) {
        return m.bandOffset(1, T, x, y, 0) - m.bandOffset(8, T, x, y, 0);
    };
    struct Row {
        const sq_test::LoadedDatabase* db;
        const char* material;
        double T, x, y, expected, tolerance;
    };
    const Row rows[] = {
        {&zb, "GaAs", 300, 0, 0, 1.519 - 5.405e-4 * 300 * 300 / (300 + 204), 1e-5},
        {&zb, "AlGaAs", 0, 0.3, 0, 0.3 * 3.099 + 0.7 * 1.519 - 0.21 * (-0.127 + 1.310 * 0.3), 1e-4},
        {&zb, "AlGaAs", 0, 0.3, 0, 1.9371, 1e-4},
        {&wz, "GaN", 300, 0, 0, 3.510 - 0.909e-3 * 300 * 300 / (300 + 830), 1e-4},
        {&wz, "GaN", 300, 0, 0, 3.4376, 1e-4},
        {&zb, "InGaAs", 0, 0.53, 0, 0.53 * 0.417 + 0.47 * 1.519 - 0.53 * 0.47 * 0.477, 1e-4},
        // The quaternaries give their binaries at the corners.
        {&zb, "AlGaInAs", 0, 0, 1, 1.519, 1e-12},
        {&zb, "AlGaInAs", 0, 0, 0, 0.417, 1e-12},
        {&zb, "InGaAsP", 0, 1, 1, 1.519, 1e-12},
        {&zb, "InGaAsP", 0, 0, 0, 1.4236, 1e-12},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(gap(r.db->material(r.material), r.T, r.x, r.y), r.expected, r.tolerance)
            << r.material << " at " << r.T << " K, x = " << r.x << ", y = " << r.y;
    // GaP: the Varshni pair against the table's law E = 2.886 + 0.1081 [1 - coth(164 K / T)] eV, within
    // 1 meV at 300 K and 10 meV from 1 to 300 K; InP: the X gap 2.384 - 3.7e-4 T of the same table.
    const MaterialDb& gap_ = zb.material("GaP");
    const auto law = [](double T) { return 2.886 + 0.1081 * (1 - 1 / std::tanh(164 / T)); };
    EXPECT_NEAR(gap(gap_, 300, 0, 0), law(300), 1e-3);
    double worst = 0;
    for (int T = 1; T <= 300; ++T)
        worst = std::max(worst, std::abs(gap(gap_, T, 0, 0) - law(T)));
    EXPECT_LT(worst, 0.010);
    const MaterialDb& inp = zb.material("InP");
    for (double T : {50.0, 300.0})
        EXPECT_NEAR(inp.bandOffset(2, T, 0, 0, 0) - inp.bandOffset(8, T, 0, 0, 0), 2.384 - 3.7e-4 * T, 1e-9)
            << T;
    EXPECT_TRUE(has(zb.dump, "name: GaAs\nvalence: III_V\nlattice_consts/a: 0.565325\n"));
    EXPECT_TRUE(has(zb.dump, "kp_6_bands/L: -16.22\n"));
    // Every binary and ternary supports the constant mobility model.
    for (const auto* db : {&zb, &wz})
        for (const auto& m : db->db->materials)
            if (m->kind & 3) {
                EXPECT_EQ(m->mobilityModels & 1, 1) << m->getName();
            }
}

// The Si(1-x)Ge(x) lattice constant against the fit a = 0.5431 + 0.01992 x + 0.002733 x^2 nm (J. P. Dismukes,
// L. Ekstrom, R. J. Paff, J. Phys. Chem. 68, 3021 (1964)), and one sign convention for the valence-band
// deformation potential of every zincblende binary: that of the strain Hamiltonian, in which hydrostatic
// compression lowers the valence band (C. G. Van de Walle's GaAs 1.16, Si 2.46 and Ge 1.24 eV).
TEST(MaterialRecords, ShippedTablesGiveThePublishedConstants) {
    const auto zb = sq_test::openDatabase(sq_test::installFolder + "/syntax/zincblende.in");
    ASSERT_FALSE(zb.result.stopped) << zb.result.out;
    const MaterialDb& sige = zb.material("SiGe");
    for (double x : {0.0, 0.25, 0.5, 0.75})
        EXPECT_NEAR(latticeA(sige, x, 0) / semquill::Units::nm, 0.5431 + 0.01992 * x + 0.002733 * x * x, 1e-4)
            << x;
    EXPECT_NEAR(latticeA(sige, 0.5, 0) / semquill::Units::nm, 0.5537, 1e-4);
    for (const char* name : {"GaAs", "AlAs", "InAs", "GaP", "InP", "AlP", "GaSb", "AlSb", "InSb", "Si", "Ge"})
        EXPECT_GT(zb.material(name).valence_bands.defpot_absolute, 0) << name;
    for (const auto& [name, av] : {std::pair<const char*, double>{"GaAs", 1.16}, {"Si", 2.46}, {"Ge", 1.24}})
        EXPECT_NEAR(zb.material(name).valence_bands.defpot_absolute / semquill::Units::eV, av, 1e-12) << name;
}
