// The eigenstates of the closed NEGF device against the closed chain
// (eigenvalues 2t (1 - cos(n pi / (nz + 1)))) and the trace identities of
// small chains with graded masses, the basis change, and the correlation
// output on a small fixture whose integrals are known: which in-plane
// intervals count, the scaling, the column and row layouts of full and
// banded matrices, the totals, the projections and the probe records.
#include "common/run_state.hpp"
#include "green/coherent_eigenstates.hpp"
#include "green/correlation_output.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace sr = sq3::subroutines;
namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::run_captured;

namespace {

constexpr double h2b2m = 3.80998; // hbar^2 / 2 m0, eV Angstrom^2
constexpr double pi = 3.141592653589793;

std::vector<std::vector<double>> table(const fs::path& p) {
    std::vector<std::vector<double>> rows;
    for (const auto& l : test_support::lines(test_support::read_file(p)))
        rows.push_back(numbers_of(l));
    return rows;
}

class NegfOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_correlation");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectoryscratesc = "scrates/";
        fs::create_directories(dir_ / "schroedinger");
        fs::create_directories(dir_ / "scrates");
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    // A device of nz points, spacing delta, masses m(i), flat band edge and potential.
    void chain(int nz, double delta, const std::vector<double>& mass) {
        nc::nz = nz;
        nc::ne = 1;
        nc::delta = delta;
        pc::kinetic = h2b2m / (delta * delta) / 0.067;
        for (auto* a : {&gv::potentialv, &gv::ex_potentialv})
            ASSERT_TRUE(a->allocate({nz}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nz, nc::ne}));
        for (int i = 1; i <= nz; ++i)
            gv::non_par_massm(i, 1) = mass[static_cast<std::size_t>(i - 1)];
    }
    fs::path dir_;
};

TEST_F(NegfOutputs, FlatChainEigenvalues) {
    const int nz = 20;
    chain(nz, 2.0, std::vector<double>(nz, 0.067));
    sq3::negf_array<double, 2> states;
    ASSERT_TRUE(states.allocate({nz, nz}));
    const auto r = run_captured([&] { sr::solve_schroedinger(states); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto values = table(dir_ / "schroedinger" / "eigenvalue.dat");
    ASSERT_EQ(values.size(), 1u);
    ASSERT_EQ(values[0].size(), 20u);
    const double t = h2b2m / 4.0 / 0.067;
    EXPECT_NEAR(t, 14.2164, 1e-4);
    const double stated[] = {0.317570, 1.26319, 2.81572};
    for (int n = 1; n <= nz; ++n) {
        const double want = 2.0 * t * (1.0 - std::cos(n * pi / 21.0));
        EXPECT_NEAR(values[0][static_cast<std::size_t>(n - 1)], want, 5e-6 * want) << n; // six digits
        if (n <= 3) {
            // The rounded figures (1.2631845 is written 1.26318).
            EXPECT_NEAR(values[0][static_cast<std::size_t>(n - 1)], stated[n - 1], 1.5e-5) << n;
        }
    }
    // Eigenvector n is sqrt(2 / 21) sin(i n pi / 21) up to its sign.
    for (int n : {1, 2, 20}) {
        const auto v = table(dir_ / "schroedinger" /
                             ("eigenvector" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".dat"));
        ASSERT_EQ(v.size(), 1u);
        const double sign = states(1, n) > 0 ? 1.0 : -1.0;
        for (int i = 1; i <= nz; ++i) {
            const double want = sign * std::sqrt(2.0 / 21.0) * std::sin(i * n * pi / 21.0);
            EXPECT_NEAR(states(i, n), want, 1e-10) << n << " " << i;
            EXPECT_NEAR(v[0][static_cast<std::size_t>(i - 1)], want, 1e-6) << n << " " << i;
        }
    }
    EXPECT_TRUE(fs::exists(dir_ / "schroedinger" / "eigenvector020.dat"));
    EXPECT_FALSE(fs::exists(dir_ / "schroedinger" / "eigenvector021.dat"));
}

// Graded masses: the ends use their own mass, the interior the half-point
// means; the trace and the sum of squares of H fix the eigenvalues'
// sum and sum of squares.
TEST_F(NegfOutputs, GradedMassesAndPotential) {
    const std::vector<double> m{0.06, 0.08, 0.1, 0.07};
    chain(4, 3.0, m);
    const double t0 = h2b2m / 9.0;
    const double phi[] = {0.1, -0.05, 0.02, 0.3};
    const double ec[] = {0.0, 0.2, 0.2, 0.0};
    for (int i = 1; i <= 4; ++i) {
        gv::potentialv(i) = phi[i - 1];
        gv::ex_potentialv(i) = ec[i - 1];
    }
    auto mean = [&](int a, int b) {
        return 0.5 * (m[static_cast<std::size_t>(a - 1)] + m[static_cast<std::size_t>(b - 1)]);
    };
    const double diag[] = {
        2.0 * t0 / m[0] - phi[0] + ec[0], t0 * (1.0 / mean(2, 3) + 1.0 / mean(1, 2)) - phi[1] + ec[1],
        t0 * (1.0 / mean(3, 4) + 1.0 / mean(2, 3)) - phi[2] + ec[2], 2.0 * t0 / m[3] - phi[3] + ec[3]};
    const double off[] = {-t0 / mean(1, 2), -t0 / mean(2, 3), -t0 / mean(3, 4)};
    double trace = 0.0, squares = 0.0;
    for (double d : diag) {
        trace += d;
        squares += d * d;
    }
    for (double o : off)
        squares += 2.0 * o * o;
    sq3::negf_array<double, 2> states;
    ASSERT_TRUE(states.allocate({4, 4}));
    run_captured([&] { sr::solve_schroedinger(states); });
    const auto v = table(dir_ / "schroedinger" / "eigenvalue.dat")[0];
    ASSERT_EQ(v.size(), 4u);
    double sum = 0.0, sum2 = 0.0;
    for (double e : v) {
        sum += e;
        sum2 += e * e;
    }
    EXPECT_NEAR(sum, trace, 2e-5 * std::abs(trace));
    EXPECT_NEAR(sum2, squares, 2e-5 * squares);
    // The basis change of H itself is the diagonal of its eigenvalues, and
    // of c times the identity c times the identity.
    sq3::negf_array<double, 2> b, c;
    ASSERT_TRUE(b.allocate({4, 4}));
    ASSERT_TRUE(c.allocate({4, 4}));
    for (int i = 1; i <= 4; ++i)
        b(i, i) = 2.5;
    sr::transformation(states, b, c);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_NEAR(c(i, j), i == j ? 2.5 : 0.0, 1e-13) << i << " " << j;
    for (int i = 1; i <= 4; ++i) {
        b(i, i) = diag[i - 1];
        if (i < 4) b(i, i + 1) = b(i + 1, i) = off[i - 1];
    }
    sr::transformation(states, b, c);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(c(i, i), v[static_cast<std::size_t>(i - 1)], 1e-5 * std::abs(c(i, i)) + 1e-6) << i;
    EXPECT_NEAR(c(1, 2), 0.0, 1e-12);
}

TEST_F(NegfOutputs, WrongMatrixSizeStops) {
    chain(4, 3.0, std::vector<double>(4, 0.067));
    sq3::negf_array<double, 2> states;
    ASSERT_TRUE(states.allocate({4, 3}));
    const auto r = run_captured([&] { sr::solve_schroedinger(states); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::tail(r.out, 2),
              (std::vector<std::string>{" error in solve Schroedinger:", " mismatch in matrix size"}));
}

// ------------------------------------------------------------ correlation

// nz = 3, three in-plane points Ez = 0, 0.15, 0.5 and ten total energies
// 0.1 .. 1.0 eV; G< = i (r + 10 c), G^R = r - c + 0.5 i, Sigma^R(k, d) =
// k + 0.1 d, Sigma<(k, d) = i (k - d); delta = 1, kineticm(1, j) = 1 / j.
class Correlation : public NegfOutputs {
  protected:
    void SetUp() override {
        NegfOutputs::SetUp();
        fs::remove_all(dir_ / "schroedinger");
        nc::nz = 3;
        nc::nez = 3;
        nc::ne = 10;
        nc::nr_dself = 1;
        nc::delta = 1.0;
        pc::kinetic = h2b2m / 0.067;
        const int nz = 3, nez = 3, ne = 10, nr = 1;
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nz, ne}));
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (auto* a : {&gv::potentialv, &gv::ex_potentialv})
            ASSERT_TRUE(a->allocate({nz}));
        gv::non_par_massm.fill(0.067);
        const double ez[] = {0.0, 0.15, 0.5};
        for (int k = 1; k <= nez; ++k)
            gv::ez_mappingv(k) = ez[k - 1];
        for (int j = 1; j <= ne; ++j) {
            gv::e_mappingv(j) = 0.1 * j;
            gv::kineticm(1, j) = 1.0 / j;
            for (int k = 1; k <= nez; ++k) {
                for (int r = 1; r <= nz; ++r)
                    for (int c = 1; c <= nz; ++c) {
                        gv::greenlt4(r, c, k, j) = {0.0, r + 10.0 * c};
                        gv::greenrt4(r, c, k, j) = {static_cast<double>(r - c), 0.5};
                    }
                for (int r = 1; r <= nz; ++r)
                    for (int d = -nr; d <= nr; ++d) {
                        gv::selfrt4(r, d, k, j) = {r + 0.1 * d, 0.0};
                        gv::selflt4(r, d, k, j) = {0.0, static_cast<double>(r - d)};
                    }
            }
        }
        for (const char* f : {"aimaggrint.dat", "aimaggr.dat", "aimagselfint.dat", "aimagself.dat",
                              "realself.dat", "realselfint.dat"})
            test_support::write_file(dir_ / "scrates" / f, "");
    }
    // The in-plane weight of energy point j: the intervals strictly below E(j).
    static double in_plane(int j) {
        const double e = 0.1 * j;
        return (0.15 < e ? 0.15 : 0.0) + (0.5 < e ? 0.35 : 0.0);
    }
};

TEST_F(Correlation, FilesOfEveryEnergyPointAndTheTotals) {
    const auto r = run_captured([] { sr::correlation(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const double s4 = 1.0 / (4.0 * pi * pi);
    // E(1) = 0.1 lies below the first interval's upper end: all zero.
    for (const auto& row : table(dir_ / "cor" / "correlation001.dat"))
        for (double v : row)
            EXPECT_EQ(v, 0.0);
    // E(2) = 0.2: the first interval only; record p is column p.
    for (int j : {2, 5, 6}) {
        char nnn[4];
        std::snprintf(nnn, sizeof nnn, "%03d", j);
        const auto re = table(dir_ / "cor" / ("correlation" + std::string(nnn) + ".dat"));
        ASSERT_EQ(re.size(), 3u);
        const double s = j; // 1 / (kineticm delta^2)
        for (int p = 1; p <= 3; ++p)
            for (int z = 1; z <= 3; ++z)
                EXPECT_NEAR(re[p - 1][z - 1], s * in_plane(j) * (z + 10.0 * p) * s4, 5e-6 * re[p - 1][z - 1])
                    << j << " " << p << " " << z;
        // Banded Sigma^R: record p is row p over the offsets -1, 0, 1.
        const auto self = table(dir_ / "wav" / ("retardedself" + std::string(nnn) + ".dat"));
        ASSERT_EQ(self.size(), 3u);
        for (int p = 1; p <= 3; ++p)
            for (int d = -1; d <= 1; ++d)
                EXPECT_NEAR(self[p - 1][d + 1], 0.5 * s * in_plane(j) * (p + 0.1 * d), 1e-6) << j;
        // Sigma< is imaginary: its real file is zero, its imaginary one not.
        const auto less2 = table(dir_ / "cor2" / ("lesserself" + std::string(nnn) + ".dat"));
        EXPECT_NEAR(less2[0][0], 0.5 * s * in_plane(j) * 2.0, 1e-6);
    }
    // Totals: trapezoidal rule over E with weights (E(j+1) - E(j-1)) / 2.
    double total = 0.0;
    for (int j = 1; j <= 10; ++j) {
        const double we = j == 1 || j == 10 ? 0.1 : 0.2;
        total += 0.5 * we * j * in_plane(j) * (1.0 + 10.0) * s4;
    }
    const auto tot = table(dir_ / "cor" / "total_correlation.dat");
    EXPECT_NEAR(tot[0][0], total, 5e-6 * total);
    // The projection keeps the trace (orthonormal eigenvectors).
    const auto proj = table(dir_ / "schroedinger" / "cor" / "total_correlation.dat");
    ASSERT_EQ(proj.size(), 3u);
    double trace = 0.0, trace_proj = 0.0;
    for (int i = 0; i < 3; ++i) {
        trace += tot[i][i];
        trace_proj += proj[i][i];
    }
    EXPECT_NEAR(trace_proj, trace, 1e-5 * trace);
    for (const char* f : {"schroedinger/wav2/retarded010.dat", "schroedinger/cor2/lesserself001.dat",
                          "wav2/total_retardedself.dat", "schroedinger/eigenvalue.dat", "green.dat"})
        EXPECT_TRUE(fs::is_regular_file(dir_ / f)) << f;
    // The raw profile: (p - nz/2 - 1) delta and Im G<(p, 2; 1, ne).
    EXPECT_EQ(table(dir_ / "green.dat"),
              (std::vector<std::vector<double>>{{-1.0, 21.0}, {0.0, 22.0}, {1.0, 23.0}}));
}

// One probe record per call at energy point 10; with fewer than five
// in-plane points the unintegrated probes use the last one.
TEST_F(Correlation, ProbeRecordsGrowPerCall) {
    for (int k = 1; k <= 3; ++k)
        gv::greenrt4(1, 3, k, 10) = {0.0, 7.0 * k};
    run_captured([] { sr::correlation(); });
    const auto r = run_captured([] { sr::correlation(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto gr = table(dir_ / "scrates" / "aimaggr.dat");
    ASSERT_EQ(gr.size(), 2u);
    EXPECT_EQ(gr[0][0], 21.0);
    EXPECT_EQ(table(dir_ / "scrates" / "realself.dat")[1], (std::vector<double>{1.9, 2.0, 2.1}));
    EXPECT_EQ(table(dir_ / "scrates" / "aimagselfint.dat").size(), 2u);
}

// Fewer than ten total energies: no probe record.
TEST_F(Correlation, NoProbesBelowTenEnergies) {
    nc::ne = 9;
    run_captured([] { sr::correlation(); });
    EXPECT_TRUE(test_support::read_file(dir_ / "scrates" / "aimaggrint.dat").empty());
    EXPECT_TRUE(fs::exists(dir_ / "cor" / "correlation009.dat"));
    EXPECT_FALSE(fs::exists(dir_ / "cor" / "correlation010.dat"));
}

} // namespace
