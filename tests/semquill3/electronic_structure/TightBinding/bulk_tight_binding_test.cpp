// The built-in bulk tight-binding models against closed forms: the sp3s*
// Hamiltonian at Gamma (s and p bonding/antibonding pairs), its spin blocks,
// the graphene bands against the nearest-neighbour dispersion
// |t| |1 + exp(i k.a1) + exp(i k.a2)|, the two third-neighbour evaluations
// against each other, and the band-structure k paths of the converters.
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/kvect_bandstructure.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "numerical_library/lapack_interface.hpp"

#include "sq3_reader_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

namespace tb = sq3::tightbinding;
using complex = std::complex<double>;

std::vector<double> eigenvalues(tb::hamiltonian20 h) {
    std::vector<double> w(20);
    const lapack_int info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', 20, h.data(), 20, w.data());
    EXPECT_EQ(info, 0);
    return w;
}

// The bonding and antibonding levels of two orbitals coupled by v.
std::array<double, 2> pair_levels(double ea, double ec, double v) {
    const double mid = (ea + ec) / 2, half = (ea - ec) / 2;
    return {mid - std::sqrt(half * half + v * v), mid + std::sqrt(half * half + v * v)};
}

class BulkTightBinding : public sq3_reader_fixture {};

TEST_F(BulkTightBinding, Sp3sLevelsAtGammaAreTheClosedForms) {
    // P. Vogl, H. P. Hjalmarson, J. D. Dow, J. Phys. Chem. Solids 44, 365
    // (1983), GaAs, fitted to a gap of 1.55 eV at Gamma.
    const tb::sp3s_parameters vogl = {-8.3431, 1.0414, -2.6569, 3.6686, 8.5914, 6.7386, -6.4513, 1.9546,
                                      5.0779,  0,      4.48,    5.7839, 4.8422, 4.8077, 0,       0};
    for (const tb::sp3s_parameters& p : {vogl, tb::built_in_gap}) {
        tb::hamiltonian20 h0{}, h{};
        tb::setup_sp3s_hamiltonian(p, 0, 0, 0, 1.0, h0, h);
        const auto s = pair_levels(p[0], p[2], p[6]);
        const auto pp = pair_levels(p[1], p[3], p[7]);
        std::vector<double> expected;
        for (double e : {s[0], s[1], p[5], p[4]})
            expected.insert(expected.end(), 2, e);
        for (double e : {pp[0], pp[1]})
            expected.insert(expected.end(), 6, e);
        std::sort(expected.begin(), expected.end());
        const auto w = eigenvalues(h0);
        for (std::size_t i = 0; i < 20; ++i)
            EXPECT_NEAR(w[i], expected[i], 1e-12) << i;
    }
    // GaAs: the valence-band maximum at 0 and the gap of 1.55 eV the set is
    // fitted to, within 1 meV.
    const auto s = pair_levels(vogl[0], vogl[2], vogl[6]);
    EXPECT_NEAR(pair_levels(vogl[1], vogl[3], vogl[7])[0], 0.0, 1e-3);
    EXPECT_NEAR(s[1], 1.55, 1e-3);
}

TEST_F(BulkTightBinding, SpinOrbitSplitsThePStatesOfTheBuiltInSetAtGamma) {
    tb::hamiltonian20 h0{}, h{};
    tb::setup_sp3s_hamiltonian(tb::built_in_gap, 0, 0, 0, 1.0, h0, h);
    const auto w = eigenvalues(h);
    const double expected[] = {-13.188530, -0.080012, -0.000001, -0.000001, 2.778900,
                               4.844642,   5.034781,  5.034781,  7.996700,  11.900500};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(w[2 * i], expected[i], 2e-6) << i;
        EXPECT_NEAR(w[2 * i + 1], expected[i], 2e-6) << i; // Kramers pairs
    }
    const auto w0 = eigenvalues(h0);
    for (int i = 2; i < 8; ++i)
        EXPECT_NEAR(w0[static_cast<std::size_t>(i)], -0.026512, 2e-6);
}

TEST_F(BulkTightBinding, Sp3sSpinBlocksAreEqualAndUncoupledWithoutSpinOrbit) {
    tb::hamiltonian20 h0{}, h{};
    tb::setup_sp3s_hamiltonian(tb::built_in_gap, 0.7, -1.3, 2.1, 1.0, h0, h);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            const complex up = h0[static_cast<std::size_t>(r + c * 20)];
            if (c < 10) {
                EXPECT_EQ(up, h0[static_cast<std::size_t>(r + 10 + (c + 10) * 20)]);
            } else {
                EXPECT_EQ(up, 0.0);
            }
            if (c < r) {
                EXPECT_EQ(up, 0.0); // upper triangle only
            }
        }
    // The spin-orbit part of the built-in set moves a cation-anion coupling
    // across the spin blocks.
    EXPECT_NE(h[2 + 14 * 20], 0.0);
    EXPECT_EQ(h0[2 + 14 * 20], 0.0);
}

TEST_F(BulkTightBinding, KPointEndsAreExact) {
    const std::array<double, 3> a{0.3, -1.1, 2.0}, b{1.7, 0.2, -0.4};
    EXPECT_EQ(tb::calculate_k_point(a, b, 7, 7), b);
    EXPECT_EQ(tb::calculate_k_point(a, b, 7, 0), a);
}

// The first-neighbour dispersion of a honeycomb lattice, a = 1.
double nearest_neighbour_width(double kx, double ky) {
    const double a1x = std::sqrt(3.0) / 2, a1y = -0.5, a2x = std::sqrt(3.0) / 2, a2y = 0.5;
    return std::abs(1.0 + std::polar(1.0, kx * a1x + ky * a1y) + std::polar(1.0, kx * a2x + ky * a2y));
}

TEST_F(BulkTightBinding, GrapheneFirstNeighbourBandsAreTheAnalyticDispersion) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> k(-8.0, 8.0);
    const double t = 2.7;
    for (const char* method : {"bulk-graphene-Saito-nn", "bulk-graphene-Scholz-nn"})
        for (int n = 0; n < 200; ++n) {
            const double kx = k(gen), ky = k(gen);
            const auto e = tb::graphene_bands(method, {0, t, 0, 0, 0, 0, 0}, kx, ky);
            const double w = t * nearest_neighbour_width(kx, ky);
            EXPECT_NEAR(e[0], -w, 1e-10) << method;
            EXPECT_NEAR(e[1], w, 1e-10) << method;
        }
    // With the overlap, at Gamma (w = 3): (E2p -/+ 3 gamma0) / (1 -/+ 3 s0).
    const auto g = tb::graphene_bands("bulk-graphene-Saito-nn", {0, 3.033, 0.129, 0, 0, 0, 0}, 0, 0);
    EXPECT_NEAR(g[0], -14.843393, 1e-6);
    EXPECT_NEAR(g[1], 6.560202, 1e-6);
}

TEST_F(BulkTightBinding, GrapheneThirdNeighbourClosedFormAndExplicitSumsAgree) {
    // S. Reich, J. Maultzsch, C. Thomsen, P. Ordejon, Phys. Rev. B 66,
    // 035412 (2002), third-neighbour fit: E2p gamma0 s0 gamma1 s1 gamma2 s2.
    const std::array<double, 7> reich = {-0.28, -2.97, 0.073, -0.073, 0.018, -0.33, 0.026};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> k(-8.0, 8.0);
    for (int n = 0; n < 200; ++n) {
        const double kx = k(gen), ky = k(gen);
        const auto closed = tb::graphene_bands("bulk-graphene-Reich-3rd-nn", reich, kx, ky);
        const auto sums = tb::graphene_bands("bulk-graphene-Scholz-3rd-nn", reich, kx, ky);
        EXPECT_NEAR(closed[0], sums[0], 1e-10);
        EXPECT_NEAR(closed[1], sums[1], 1e-10);
    }
    // At K only the second shell couples: (E2p - 3 gamma1) / (1 - 3 s1),
    // and 0 once the on-site energy is set from gamma1.
    const double kx = 0, ky = 4 * std::numbers::pi / 3;
    for (const char* which : {"no", "E2p"}) {
        sq3::control_numeric::tbcalculateparameterc = which;
        const double expected = std::string(which) == "no" ? -0.064482 : 0.0;
        for (const char* method : {"bulk-graphene-Reich-3rd-nn", "bulk-graphene-Scholz-3rd-nn"}) {
            const auto e = tb::graphene_bands(method, reich, kx, ky);
            EXPECT_NEAR(e[0], expected, 1e-6) << method << which;
            EXPECT_NEAR(e[1], expected, 1e-6) << method << which;
        }
    }
}

TEST_F(BulkTightBinding, AnUnknownGrapheneMethodStops) {
    const auto r = test_support::run_captured([] {
        tb::graphene_bands("bulk-zincblende-sp3s*-nn", {0, 2.7, 0, 0, 0, 0, 0}, 0, 0);
    });
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.out, " Error SetupTBHamiltonian: TightBindingMethodC ill-defined.\n"
                     "                           TightBindingMethodC = bulk-zincblende-sp3s*-nn\n");
}

namespace kb = sq3::mod_kvect_bandstructure;

TEST_F(BulkTightBinding, KPathsRunThroughTheirVertices) {
    struct row {
        const char* family;
        const char* path;
        int segments, per_segment;
        std::vector<std::pair<int, std::array<double, 3>>> points; // point number, k
        std::vector<std::pair<int, double>> coordinates;
    };
    const row rows[] = {
        {"bulk  ",
         "ignored",
         6,
         10,
         {{1, {0.5, 0.5, 0.5}}, {11, {0, 0, 0}}, {61, {0, 0, 0}}},
         {{1, 0.0}, {61, 1.0}}},
        {"superlattice", "band  ", 2, 5, {{1, {0, 0, 0}}, {6, {0.5, 0, 0}}, {11, {0.5, 0.5, 0}}}, {{6, 0.5}}},
        {"superlattice",
         "k_parallel_100-Gamma-k_superlattice",
         2,
         4,
         {{1, {-0.5, 0, 0}}, {5, {0, 0, 0}}, {9, {0, 0, 0.5}}},
         {{1, 0.0}, {2, 1.0 / 8}, {8, 7.0 / 8}, {9, 1.0}}},
        {"superlattice", "k_parallel_110-Gamma-k_superlattice", 2, 1, {{2, {0, 0, 0}}, {3, {0, 0, 0.5}}}, {}},
    };
    for (const row& r : rows) {
        const kb::k_path p = kb::kvect_bandstructure(r.family, r.path, r.segments, r.per_segment);
        EXPECT_EQ(p.nr_kpoints, r.segments * r.per_segment + 1) << r.path;
        ASSERT_EQ(p.vectcartm.size(), static_cast<std::size_t>(p.nr_kpoints));
        for (const auto& [n, k] : r.points)
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(p.vectcartm[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(d)], k[d],
                            1e-15)
                    << r.path << " point " << n;
        for (const auto& [n, c] : r.coordinates)
            EXPECT_NEAR(p.path_coordv[static_cast<std::size_t>(n - 1)], c, 1e-15) << r.path << " point " << n;
    }
    // Unequal segments: each point of a segment adds that segment's length,
    // the first segment of the bulk path being sqrt(3)/2 long, the second 1.
    const kb::k_path bulk = kb::kvect_bandstructure("bulk", "", 6, 10);
    const double total = bulk.path_coordv.back();
    EXPECT_EQ(total, 1.0);
    const double first = bulk.path_coordv[1] - bulk.path_coordv[0];
    const double second = bulk.path_coordv[11] - bulk.path_coordv[10];
    EXPECT_NEAR(first / second, std::sqrt(0.75), 1e-12);
}

TEST_F(BulkTightBinding, KPathsThatDoNotFitStopNamingWhat) {
    struct row {
        const char* family;
        const char* path;
        int segments, per_segment;
        std::vector<std::string> lines;
    };
    const row rows[] = {
        {"Bulk", "", 6, 10, {" Error kvect_bandstructure: cinchel_typeC ill-defined. cinchel_typeC = Bulk"}},
        {"SUPERLATTICE",
         "band",
         2,
         10,
         {" Error kvect_bandstructure: cinchel_typeC ill-defined. cinchel_typeC = SUPERLATTICE"}},
        {"bulk",
         "",
         4,
         10,
         {" Error kvect_bandstructure: nr_vertices = 6 is expected.", " nr_vertices =            4"}},
        {"superlattice", "band", 3, 10, {" nr_vertices =            3"}},
        {"superlattice", "bands", 2, 10, {" Error kvect_bandstructure: ktypeC ill-defined. ktypeC = bands"}},
        // Fewer points than segments at the caller; and a k_parallel path
        // has the vertices of two segments only.
        {"bulk",
         "",
         6,
         0,
         {" Error kvect_bandstructure: at least one k point per segment is needed.",
          " nr_k_between_vertices =            0"}},
        {"superlattice",
         "k_parallel_100-Gamma-k_superlattice",
         4,
         10,
         {" Error kvect_bandstructure: this path has 2 segments only.", " nr_vertices =            4"}},
    };
    for (const row& r : rows) {
        const auto out = test_support::run_captured(
            [&] { kb::kvect_bandstructure(r.family, r.path, r.segments, r.per_segment); });
        ASSERT_TRUE(out.stopped()) << r.family << r.path;
        std::string expected;
        for (const std::string& l : r.lines)
            expected += l + "\n";
        EXPECT_EQ(out.out, expected);
    }
}

} // namespace
