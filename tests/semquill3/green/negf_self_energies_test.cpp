// The charged-impurity, plasmon and electron-electron self-energies and the
// first-order Born correction of the NEGF mode, in process: equilibrium
// relations, hand-computed sums on small grids, the plasmon pair table and
// the stops.
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/coupling_integrals.hpp"
#include "green/first_order_born.hpp"
#include "green/global_variables.hpp"
#include "green/impurity_self_energy.hpp"
#include "green/initialisation.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "green/plasmon_self_energy.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <vector>

namespace fn = sq3::functions;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace se = sq3::self_energies;
using complex8 = std::complex<double>;

namespace {

class SelfEnergies : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_self_energies");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorytestdebugc = (dir_ / "").string();
        pc::temperature = 300.0;
        pc::elementary_charge = 1.602176634e-19;
        sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
        pc::debye_screening_length = 80.0;
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }

    // Grids, hopping energies, profiles and the Green's functions and
    // self-energies of nz points and band half-width nr.
    void arrays(int nz, int nr, const std::vector<double>& e, const std::vector<double>& ez) {
        nc::nz = nz;
        nc::nr_dself = nr;
        nc::delta = 5.0;
        nc::ne = static_cast<int>(e.size());
        nc::nez = static_cast<int>(ez.size());
        const int ne = nc::ne, nez = nc::nez;
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = e[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= nez; ++j)
            gv::ez_mappingv(j) = ez[static_cast<std::size_t>(j - 1)];
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        for (int i = 1; i <= ne; ++i)
            for (int z = 1; z <= nz; ++z)
                gv::kineticm(z, i) = 3.80998 / (0.067 * 25.0) * (1.0 + 0.01 * i + 0.002 * z);
        for (auto* p : {&gv::dopingv, &gv::dielec_eps0v, &gv::dielec_epsinfv})
            ASSERT_TRUE(p->allocate({nz}));
        for (int z = 1; z <= nz; ++z) {
            gv::dopingv(z) = 1e-6 * (1.0 + 0.3 * z);
            gv::dielec_eps0v(z) = 12.9 + 0.1 * z;
            gv::dielec_epsinfv(z) = 10.9 + 0.05 * z;
        }
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        gv::eta = 1.0;
    }

    // A retarded Green's function of no particular symmetry and the lesser
    // one of equilibrium at chemical potential mu: G^< = -f (G^R - G^R^H)
    // on the states with E > Ez, zero elsewhere.
    void equilibrium(double mu) {
        const int nz = nc::nz;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j) {
                if (!(gv::e_mappingv(i) > gv::ez_mappingv(j))) continue;
                const double f = fn::fermi(gv::e_mappingv(i), mu);
                for (int y = 1; y <= nz; ++y)
                    for (int z = 1; z <= nz; ++z)
                        gv::greenrt4(z, y, j, i) =
                            complex8(std::sin(0.7 * z + 1.3 * y + 0.4 * j + 0.9 * i),
                                     -1.0 - 0.5 * std::cos(1.1 * z - 0.6 * y + 0.3 * j * i));
                for (int y = 1; y <= nz; ++y)
                    for (int z = 1; z <= nz; ++z)
                        gv::greenlt4(z, y, j, i) =
                            -f * (gv::greenrt4(z, y, j, i) - std::conj(gv::greenrt4(y, z, j, i)));
            }
    }

    // Sigma(z, z') of the band storage.
    static complex8 full(const sq3::negf_array<complex8, 4>& s, int z, int y, int j, int i) {
        return z >= y ? s(y, z - y, j, i) : s(z, z - y, j, i);
    }

    // The largest deviation from Sigma^< = -f (Sigma^R - Sigma^R^H) over the
    // states `receives` selects, and the largest |Sigma^<|.
    template <class F> std::pair<double, double> equilibrium_deviation(double mu, F receives) const {
        double worst = 0.0, largest = 0.0;
        const int nz = nc::nz, nr = nc::nr_dself;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j) {
                if (!receives(j, i)) continue;
                const double f = fn::fermi(gv::e_mappingv(i), mu);
                for (int z = 1; z <= nz; ++z)
                    for (int y = std::max(1, z - nr); y <= std::min(nz, z + nr); ++y) {
                        const complex8 want =
                            -f * (full(gv::selfrt4, z, y, j, i) - std::conj(full(gv::selfrt4, y, z, j, i)));
                        worst = std::max(worst, std::abs(full(gv::selflt4, z, y, j, i) - want));
                        largest = std::max(largest, std::abs(full(gv::selflt4, z, y, j, i)));
                    }
            }
        return {worst, largest};
    }

    std::string read(const std::string& name) const {
        std::ifstream f(dir_ / name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

// In equilibrium both impurity routines obey the fluctuation-dissipation
// relation (elastic, real weights); the coupling table they read is mirrored
// in the two in-plane states, and under the boost every column of a boosted
// interval holds the coupling of its own states.
TEST_F(SelfEnergies, ImpuritiesInEquilibriumAndTheMirroredTable) {
    const int nz = 6, nr = 2;
    std::vector<double> e, ez;
    for (int i = 1; i <= 6; ++i)
        e.push_back(0.02 * i);
    for (int j = 1; j <= 8; ++j)
        ez.push_back(0.015 * (j - 1) * (j - 1) / 7.0 + 0.001 * j);
    arrays(nz, nr, e, ez);
    const double mu = 0.05;
    equilibrium(mu);
    ASSERT_TRUE(gv::theta_integral6t4.allocate({0, 1, 1, 1}, {nr, nc::nez, nc::nez, nc::ne}));
    gv::charged_impl = true;
    for (const bool boost : {false, true}) {
        SCOPED_TRACE(boost);
        gv::boostl = boost;
        gv::sc_boost_factor = 3;
        gv::theta_integral6t4.fill(99.0);
        ASSERT_FALSE(test_support::run_captured([] { sq3::subroutines::fill_theta_integrals2(); }).stopped());
        const auto& t = gv::theta_integral6t4;
        const auto& ee = gv::e_mappingv;
        const auto& z = gv::ez_mappingv;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j)
                for (int k = 1; k <= nc::nez; ++k) {
                    // Under the boost the intervals 1, 4, 7 are integrated:
                    // the columns 1, 2, 4, 5, 7, 8 are read.
                    if (boost && (k == 3 || k == 6)) continue;
                    for (int l = 0; l <= nr; ++l) {
                        const double want =
                            ee(i) > z(j) && ee(i) > z(k)
                                ? fn::theta_integral6(ee(i) - z(j), ee(i) - z(k), l * nc::delta, ee(i))
                                : 0.0;
                        EXPECT_EQ(t(l, k, j, i), want) << l << " " << k << " " << j << " " << i;
                        if (!boost) {
                            EXPECT_EQ(t(l, k, j, i), t(l, j, k, i));
                        }
                    }
                }
        for (const bool approximated : {false, true}) {
            SCOPED_TRACE(approximated);
            gv::tormig_approximationl = approximated;
            const auto r = test_support::run_captured([] { sq3::blocks::getselfenergies(); });
            ASSERT_FALSE(r.stopped()) << r.out;
            EXPECT_TRUE(test_support::has_line(r.out, " implementing charged impurities")) << r.out;
            EXPECT_TRUE(test_support::has_line(r.out, "      Debye screening length =      8.000000000 [nm]"))
                << r.out;
            EXPECT_TRUE(test_support::has_line(
                r.out, " number of nondiagonal (z,z')-bands of the self-energies: Nr_dself =          2"));
            const auto [worst, largest] = equilibrium_deviation(
                mu, [](int j, int i) { return gv::e_mappingv(i) > gv::ez_mappingv(j); });
            ASSERT_GT(largest, 0.0);
            EXPECT_LT(worst, 1e-12 * largest);
            // States without in-plane kinetic energy receive nothing.
            EXPECT_EQ(gv::selfrt4(1, 0, nc::nez, 1), complex8{});
            if (!boost) continue;
            // Neither the boosted integral nor the mean coupling reads the
            // columns the boosted table leaves out.
            const std::vector<complex8> before(gv::selfrt4.begin(), gv::selfrt4.end());
            for (int i = 1; i <= nc::ne; ++i)
                for (int j = 1; j <= nc::nez; ++j)
                    for (int l = 0; l <= nr; ++l)
                        for (const int k : {3, 6})
                            gv::theta_integral6t4(l, k, j, i) += 1e3;
            ASSERT_FALSE(test_support::run_captured([] { sq3::blocks::getselfenergies(); }).stopped());
            EXPECT_TRUE(std::equal(before.begin(), before.end(), gv::selfrt4.begin()));
        }
    }
}

// The window means of the doping (the modulus of each running sum, or
// signed) and the two table files: nz rows of nr_dself + 1 values, the last
// nr_dself rows repeating the last grid point.
TEST_F(SelfEnergies, ImpurityWindowMeansAndTheirFiles) {
    arrays(4, 1, {0.1, 0.2}, {0.0, 0.05});
    const double n[] = {1.0, -5.0, 2.0, 3.0};
    for (int z = 1; z <= 4; ++z)
        gv::dopingv(z) = n[z - 1];
    ASSERT_TRUE(gv::theta_integral6t4.allocate({0, 1, 1, 1}, {1, 2, 2, 2}));
    const struct {
        void (*routine)();
        std::vector<std::vector<double>> doping;
    } cases[] = {
        {se::el_imp_comb, {{1.0, 2.0}, {5.0, 3.5}, {2.0, 2.5}, {3.0, 3.0}}},
        {se::tormig_el_imp_comb, {{1.0, -2.0}, {-5.0, -1.5}, {2.0, 2.5}, {3.0, 3.0}}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(test_support::run_captured(c.routine).stopped());
        const auto rows = test_support::lines(read("dopingM.dat"));
        ASSERT_EQ(rows.size(), 4U);
        for (std::size_t z = 0; z < 4; ++z)
            EXPECT_EQ(test_support::numbers_of(rows[z]), c.doping[z]) << rows[z];
        const auto eps = test_support::lines(read("dielec0.dat"));
        ASSERT_EQ(eps.size(), 4U);
        EXPECT_EQ(eps[0], " 0.130000E+02 0.130500E+02");
        EXPECT_EQ(eps[3], " 0.133000E+02 0.133000E+02");
    }
}

// Under the boost with f = 3 on 10 Ez points only the intervals 1, 4, 7
// enter, both ends each, and the sum is rescaled to the whole Ez range.
TEST_F(SelfEnergies, BoostedImpurityIntegralOverThreeIntervals) {
    std::vector<double> ez;
    for (int j = 1; j <= 10; ++j)
        ez.push_back(0.002 * j * j);
    arrays(3, 1, {0.5}, ez);
    ASSERT_TRUE(gv::theta_integral6t4.allocate({0, 1, 1, 1}, {1, 10, 10, 1}));
    // Distinct couplings and Green's functions per Ez point.
    for (int k = 1; k <= 10; ++k)
        for (int j = 1; j <= 10; ++j)
            for (int l = 0; l <= 1; ++l)
                gv::theta_integral6t4(l, k, j, 1) = 1.0 + 0.1 * k + 0.01 * j + l;
    for (int k = 1; k <= 10; ++k)
        for (int y = 1; y <= 3; ++y)
            for (int z = 1; z <= 3; ++z) {
                gv::greenrt4(z, y, k, 1) = complex8(k, z - y);
                gv::greenlt4(z, y, k, 1) = complex8(0.0, k * k);
            }
    gv::boostl = true;
    gv::sc_boost_factor = 3;
    gv::eta = 2.0;
    ASSERT_FALSE(test_support::run_captured([] { se::el_imp_comb(); }).stopped());
    const auto& w = gv::ez_mappingv;
    const double b = (w(10) - w(1)) / ((w(2) - w(1)) + (w(5) - w(4)) + (w(8) - w(7)));
    const double c = 2.0 * b / (4.0 * 25.0) / gv::kineticm(1, 1);
    const auto& t = gv::theta_integral6t4;
    for (const int j : {1, 6}) {
        // Element (2, 1): band d = 1 at z = 1, averaged over points 1 and 2.
        const double n = std::fabs(gv::dopingv(1) + gv::dopingv(2)) / 2.0;
        const double eps = (gv::dielec_eps0v(1) + gv::dielec_eps0v(2)) / 2.0;
        complex8 want_r{}, want_l{};
        for (const int k : {1, 4, 7}) {
            const double h = w(k + 1) - w(k);
            want_r += h * (t(1, k, j, 1) * complex8(k, 1) + t(1, k + 1, j, 1) * complex8(k + 1, 1));
            want_l +=
                h * (t(1, k, j, 1) * complex8(0, k * k) + t(1, k + 1, j, 1) * complex8(0, (k + 1) * (k + 1)));
        }
        want_r *= c * n / (eps * eps);
        want_l *= c * n / (eps * eps);
        EXPECT_LT(std::abs(gv::selfrt4(1, 1, j, 1) - want_r), 1e-13 * std::abs(want_r)) << j;
        EXPECT_LT(std::abs(gv::selflt4(1, 1, j, 1) - want_l), 1e-13 * std::abs(want_l)) << j;
    }
}

// The boost with a single Ez point has no interval to rescale by; and a
// band wider than the device is refused before any table row is addressed.
TEST_F(SelfEnergies, ImpurityStops) {
    for (void (*routine)() : {se::el_imp_comb, se::tormig_el_imp_comb}) {
        sq3::run_state::reset_all();
        gv::greendirectorytestdebugc = (dir_ / "").string();
        arrays(3, 1, {0.1, 0.2}, {0.0});
        gv::boostl = true;
        gv::sc_boost_factor = 3;
        const auto r = test_support::run_captured(routine);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(test_support::lines(r.out),
                  (std::vector<std::string>{" tried to divide by 0!",
                                            " stopped in boost for impurity scattering self-energy!"}));
    }
    sq3::run_state::reset_all();
    gv::greendirectorytestdebugc = (dir_ / "").string();
    arrays(2, 3, {0.1}, {0.0, 0.05});
    const auto r = test_support::run_captured([] { se::el_imp_comb(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, "Error el_imp_comb: nr_dself = ")) << r.out;
}

// The plasmon pair table: a plasmon energy below every spacing pairs each
// point 1..ne-1 with itself and its upper neighbour; the counts are written
// as reals.
TEST_F(SelfEnergies, PlasmonPairTable) {
    nc::ne = 5;
    const int ne = 5;
    ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
    const double e[] = {0.0, 0.01, 0.03, 0.06, 0.1};
    for (int i = 1; i <= ne; ++i)
        gv::e_mappingv(i) = e[i - 1];
    ASSERT_TRUE(gv::plasmon_couplingm.allocate({ne, ne}));
    ASSERT_TRUE(gv::plasmon_pairsv.allocate({5 * ne}));
    for (auto* p : {&gv::plasmon_abs_numberv, &gv::plasmon_emi_numberv})
        ASSERT_TRUE(p->allocate({ne}));
    for (auto* p : {&gv::plasmon_abs_normv, &gv::plasmon_emi_normv})
        ASSERT_TRUE(p->allocate({ne}));
    ASSERT_EQ(pc::plasmon_energy, 0.005);
    sq3::subroutines::plasmon_coupling();
    const std::vector<std::pair<int, int>> want{{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}};
    ASSERT_EQ(gv::number_of_plasmonpairs, 2 * ne - 3);
    for (int p = 1; p <= gv::number_of_plasmonpairs; ++p) {
        EXPECT_EQ(gv::plasmon_pairsv(p).first, want[static_cast<std::size_t>(p - 1)].first) << p;
        EXPECT_EQ(gv::plasmon_pairsv(p).second, want[static_cast<std::size_t>(p - 1)].second) << p;
    }
    // Widths 0.01, 0.03, 0.05, 0.07 of the points 1..4.
    const double abs_norm[] = {0.04, 0.08, 0.12, 0.07, 0.0}, emi_norm[] = {0.01, 0.04, 0.08, 0.12, 0.0};
    for (int i = 1; i <= ne; ++i) {
        EXPECT_NEAR(gv::plasmon_abs_normv(i), abs_norm[i - 1], 1e-15) << i;
        EXPECT_NEAR(gv::plasmon_emi_normv(i), emi_norm[i - 1], 1e-15) << i;
    }
    EXPECT_EQ(read("plasmon_norm_ab.dat"),
              " 0.200000E+01 0.200000E+01 0.200000E+01 0.100000E+01 0.000000E+00\n");
    EXPECT_EQ(read("plasmon_norm_em.dat"),
              " 0.100000E+01 0.200000E+01 0.200000E+01 0.200000E+01 0.000000E+00\n");
    const auto c = test_support::lines(read("plasmon_coupling.dat"));
    ASSERT_EQ(c.size(), 5U);
    EXPECT_EQ(c[0], " 0.100000E+01 0.100000E+01 0.000000E+00 0.000000E+00 0.000000E+00");
    EXPECT_EQ(c[4], " 0.000000E+00 0.000000E+00 0.000000E+00 0.000000E+00 0.000000E+00");
}

// The first-order Born correction with the elastic acoustic self-energy of
// an equilibrium Green's function: every state with E > Ez gains delta^2
// G^R Sigma^< G^A (a plain triple loop here), the others end at zero; a
// zero Sigma^< changes nothing.
TEST_F(SelfEnergies, FirstOrderBornAddsTheCorrection) {
    const int nz = 5, nr = 1;
    arrays(nz, nr, {0.02, 0.05, 0.09}, {0.0, 0.03, 0.05, 0.1});
    equilibrium(0.04);
    // Something in the blocks without kinetic energy, to be cleared.
    gv::greenlt4(2, 3, 3, 2) = complex8(4.0, 5.0);
    gv::greenlt4(1, 1, 2, 1) = complex8(0.0, 0.25);
    gv::elastic_acoustic_phonon_scatteringl = true;
    gv::inelastic_acoustic_phonon_scatteringl = false;
    gv::kappa = 2.5;
    gv::artificial_acoustic = 1.0;
    ASSERT_FALSE(test_support::run_captured([] { sq3::blocks::getselfenergies(); }).stopped());
    // A full-matrix term of Sigma^< as well, beside the local one.
    gv::selflt4(2, -1, 1, 3) = complex8(0.3, -0.2);
    const std::vector<complex8> before(gv::greenlt4.begin(), gv::greenlt4.end());
    sq3::subroutines::first_order_born();
    double largest = 0.0, worst = 0.0;
    const double dd = nc::delta * nc::delta;
    for (int i = 1; i <= nc::ne; ++i)
        for (int j = 1; j <= nc::nez; ++j) {
            const bool state = gv::e_mappingv(i) > gv::ez_mappingv(j);
            for (int y = 1; y <= nz; ++y)
                for (int z = 1; z <= nz; ++z) {
                    complex8 want{};
                    if (state) {
                        for (int a = 1; a <= nz; ++a)
                            for (int b = std::max(1, a - nr); b <= std::min(nz, a + nr); ++b)
                                want += gv::greenrt4(z, a, j, i) * full(gv::selflt4, a, b, j, i) *
                                        std::conj(gv::greenrt4(y, b, j, i));
                        want =
                            dd * want + before[static_cast<std::size_t>(
                                            (z - 1) + nz * ((y - 1) + nz * ((j - 1) + nc::nez * (i - 1))))];
                    }
                    largest = std::max(largest, std::abs(want));
                    worst = std::max(worst, std::abs(gv::greenlt4(z, y, j, i) - want));
                }
        }
    ASSERT_GT(largest, 0.0);
    EXPECT_LT(worst, 1e-12 * largest);
    EXPECT_EQ(gv::greenlt4(2, 3, 3, 2), complex8{});
    EXPECT_EQ(gv::greenlt4(1, 1, 2, 1), complex8{});
    // Without a lesser self-energy only the states without kinetic energy change.
    gv::selflt4.fill(complex8{});
    const std::vector<complex8> kept(gv::greenlt4.begin(), gv::greenlt4.end());
    sq3::subroutines::first_order_born();
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), gv::greenlt4.begin()));
}

// The plasmon kernel is finite on both sides of every branch point: the
// direct terms cross k + q = c, the reflected ones q - k = -c, which a
// receiving wave number above q + c passes.
TEST_F(SelfEnergies, PlasmonKernelFiniteAcrossItsBranches) {
    nc::nz = 4;
    nc::delta = 5.0;
    ASSERT_EQ(gv::plasmon_cutoff, 0.05);
    const se::derivative_record d{{0.3, -0.1}, {-0.2, 0.05}, {0.01, 0.02}}, r{-d.d1, -d.d2, d.m};
    const complex8 g(0.4, -1.2);
    for (const int zr : {1, 3}) {
        const int zc = zr == 1 ? 3 : 1;
        const double q = 0.02;
        for (int n = 0; n <= 200; ++n) {
            const double k = 0.001 + 0.0025 * n; // up to 0.5 / Angstrom, far beyond q + c
            const complex8 w = se::get_omega(zr, zc, k, q, d, r, g);
            EXPECT_TRUE(std::isfinite(w.real()) && std::isfinite(w.imag())) << k;
        }
        // Continuous where each branch hands over to the other.
        for (const double k : {0.05 - q, 0.05 + q}) {
            const complex8 below = se::get_omega(zr, zc, k * (1.0 - 1e-9), q, d, r, g);
            const complex8 above = se::get_omega(zr, zc, k * (1.0 + 1e-9), q, d, r, g);
            EXPECT_LT(std::abs(below - above), 1e-6 * std::abs(below)) << k;
        }
    }
}

// The plasmon self-energies of one pair, element by element, against the
// sum the kernel gives on bilinear Green's functions G = a + b zr + c zc +
// m zr zc, whose differences are exact: d1 = (b + m zc) / delta, d2 = (c +
// m zr) / delta, m / delta^2 at every element, ends included.
class Plasmons : public SelfEnergies {
  protected:
    void build(const std::vector<double>& e, const std::vector<double>& ez) {
        arrays(4, 2, e, ez);
        const int ne = nc::ne;
        ASSERT_TRUE(gv::plasmon_couplingm.allocate({ne, ne}));
        ASSERT_TRUE(gv::plasmon_pairsv.allocate({5 * ne}));
        for (auto* p : {&gv::plasmon_abs_numberv, &gv::plasmon_emi_numberv})
            ASSERT_TRUE(p->allocate({ne}));
        for (auto* p : {&gv::plasmon_abs_normv, &gv::plasmon_emi_normv})
            ASSERT_TRUE(p->allocate({ne}));
        sq3::subroutines::plasmon_coupling();
        pc::dielectric_const = 8.8541878128e-22;
        gv::pauli = 0.5;
        for (int i = 1; i <= ne; ++i)
            for (int j = 1; j <= nc::nez; ++j)
                for (int y = 1; y <= 4; ++y)
                    for (int z = 1; z <= 4; ++z) {
                        gv::greenrt4(z, y, j, i) = bilinear(true, j, i, z, y);
                        gv::greenlt4(z, y, j, i) = bilinear(false, j, i, z, y);
                    }
    }
    static std::array<complex8, 4> coefficients(bool retarded, int j, int i) {
        const double f = retarded ? 1.0 : -0.5;
        return {complex8(0.1 * i, -0.3 * f), complex8(0.02 * j, 0.01 * f), complex8(-0.03, 0.02 * j * f),
                complex8(0.004 * i * f, 0.001 * j)};
    }
    static complex8 bilinear(bool retarded, int j, int i, int z, int y) {
        const auto c = coefficients(retarded, j, i);
        return c[0] + c[1] * double(z) + c[2] * double(y) + c[3] * double(z * y);
    }
    // The contribution to the element (zr, zc) of the state (ie_r, t) from
    // the energy index ie_s with weight w: retarded and lesser.
    static std::pair<complex8, complex8> expected(int ie_r, int t, int ie_s, double w, bool emission, int zr,
                                                  int zc) {
        const auto& e = gv::e_mappingv;
        const auto& ez = gv::ez_mappingv;
        const double dd = nc::delta * nc::delta, hw = 0.005;
        const double n = 1.0 / (std::exp(hw / (1.380649e-23 * 300.0 / 1.602176634e-19)) - 1.0);
        double eps = 0.0;
        for (int z = 1; z <= nc::nz; ++z)
            eps += gv::dielec_epsinfv(z) / nc::nz;
        const double p = std::pow(pc::elementary_charge, 2) / hw * 0.25 / pc::dielectric_const / eps /
                         std::pow(2.0 * M_PI, 3);
        const auto k = [&](int ie, double z) { return std::sqrt((e(ie) - z) / gv::kineticm(1, ie) / dd); };
        const double kt = k(ie_r, ez(t));
        complex8 sr{}, sl{};
        for (int s = 1; s <= nc::nez - 1; ++s) {
            if (!(ez(s + 1) < e(ie_s))) continue;
            const auto record = [&](bool retarded) {
                const auto c = coefficients(retarded, s, ie_s);
                return se::derivative_record{(c[1] + c[3] * double(zc)) / nc::delta,
                                             (c[2] + c[3] * double(zr)) / nc::delta, c[3] / dd};
            };
            const auto dr = record(true), dl = record(false);
            const se::derivative_record rr{-dr.d1, -dr.d2, dr.m}, rl{-dl.d1, -dl.d2, dl.m};
            const double q1 = k(ie_s, ez(s)), q2 = k(ie_s, ez(s + 1));
            const double c = w * p * 0.5 / (gv::kineticm(1, ie_s) * dd);
            const complex8 r =
                c / (q1 * kt) * se::get_omega(zr, zc, kt, q1, dr, rr, bilinear(true, s, ie_s, zr, zc)) +
                c / (q2 * kt) * se::get_omega(zr, zc, kt, q2, dr, rr, bilinear(true, s + 1, ie_s, zr, zc));
            const complex8 l =
                c / (q1 * kt) * se::get_omega(zr, zc, kt, q1, dl, rl, bilinear(false, s, ie_s, zr, zc)) +
                c / (q2 * kt) * se::get_omega(zr, zc, kt, q2, dl, rl, bilinear(false, s + 1, ie_s, zr, zc));
            const double f =
                0.5 * (ez(s + 1) - ez(s)) * dd * dd * gv::kineticm(zr, ie_s) * gv::kineticm(zc, ie_s);
            sl += f * (emission ? n + 1.0 : n) * l;
            sr += f * (emission ? n * r - gv::pauli * l : (n + 1.0) * r + gv::pauli * l);
        }
        return {sr, sl};
    }
    // Every off-diagonal element of the state (ie, t) against `want`; the
    // diagonal band stays zero.
    static void compare(int ie, int t, const std::function<std::pair<complex8, complex8>(int, int)>& want) {
        for (int z = 1; z <= 4; ++z)
            for (int y = std::max(1, z - 2); y <= std::min(4, z + 2); ++y) {
                if (z == y) {
                    EXPECT_EQ(full(gv::selfrt4, z, z, t, ie), complex8{});
                    continue;
                }
                const auto [r, l] = want(z, y);
                ASSERT_GT(std::abs(l), 0.0);
                EXPECT_LT(std::abs(full(gv::selfrt4, z, y, t, ie) - r), 1e-10 * std::abs(r))
                    << z << y << t << ie;
                EXPECT_LT(std::abs(full(gv::selflt4, z, y, t, ie) - l), 1e-10 * std::abs(l))
                    << z << y << t << ie;
            }
    }
};

// Two points: the only pair is the self coupling (1, 1), used in both
// directions with weight 1 and reported at each in-plane point.
TEST_F(Plasmons, SelfCouplingOfTheFirstEnergy) {
    build({0.05, 0.1}, {0.0, 0.01, 0.02});
    ASSERT_EQ(gv::number_of_plasmonpairs, 1);
    const auto out = test_support::run_captured([] { se::plasmons(); });
    ASSERT_FALSE(out.stopped()) << out.out;
    const std::string message = " error in plasmons: self coupling of first energy channel";
    std::vector<std::string> want{"           1"};
    want.insert(want.end(), 6, message);
    EXPECT_EQ(test_support::lines(out.out), want);
    for (int t = 1; t <= 3; ++t)
        compare(1, t, [&](int z, int y) {
            const auto a = expected(1, t, 1, 1.0, true, z, y), b = expected(1, t, 1, 1.0, false, z, y);
            return std::pair{a.first + b.first, a.second + b.second};
        });
    for (const complex8& x : std::span(&gv::selfrt4(1, -2, 1, 2), gv::selfrt4.size() / 2))
        EXPECT_EQ(x, complex8{});
}

// One pair (1, 2): the lower point receives by emission with weight
// w(2) / (norms), the upper by absorption with w(1) / (norms); each only
// from the Ez intervals below the scattering energy.
TEST_F(Plasmons, EmissionAndAbsorptionOfOnePair) {
    build({0.05, 0.053, 0.055}, {0.0, 0.02, 0.048, 0.051, 0.054});
    ASSERT_EQ(gv::number_of_plasmonpairs, 1);
    ASSERT_EQ(gv::plasmon_pairsv(1).first, 1);
    ASSERT_EQ(gv::plasmon_pairsv(1).second, 2);
    const auto out = test_support::run_captured([] { se::plasmons(); });
    ASSERT_FALSE(out.stopped()) << out.out;
    EXPECT_EQ(out.out, "           1\n");
    const double norm = 0.005 + 0.003;
    for (int t = 1; t <= 5; ++t) {
        SCOPED_TRACE(t);
        if (gv::e_mappingv(1) > gv::ez_mappingv(t))
            compare(1, t, [&](int z, int y) { return expected(1, t, 2, 0.005 / norm, true, z, y); });
        if (gv::e_mappingv(2) > gv::ez_mappingv(t))
            compare(2, t, [&](int z, int y) { return expected(2, t, 1, 0.003 / norm, false, z, y); });
    }
    // The states above their energies and the top energy receive nothing.
    EXPECT_EQ(gv::selflt4(1, 1, 5, 1), complex8{});
    EXPECT_EQ(gv::selflt4(1, 1, 1, 3), complex8{});
}

// No pair: nothing printed, nothing added.
TEST_F(Plasmons, EmptyTable) {
    build({0.05, 0.052}, {0.0, 0.01});
    ASSERT_EQ(gv::number_of_plasmonpairs, 0);
    const auto out = test_support::run_captured([] { se::plasmons(); });
    EXPECT_EQ(out.out, "");
    for (const complex8& x : gv::selflt4)
        EXPECT_EQ(x, complex8{});
}

} // namespace
