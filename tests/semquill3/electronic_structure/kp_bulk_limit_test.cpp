// The bulk limit of the assembled 8-band matrix of homogeneous GaAs (S
// rescaled to 1), against the bulk Hamiltonian of kp_bulk as the
// independent reference:
// - exact: on a periodic cluster the states of wave vector k itself are the
//   bulk states at k, whatever the grid;
// - with derivatives: the second conduction level of a periodic 1D cluster,
//   a plane wave of q = 2 pi / L, against the bulk Hamiltonian at the
//   scheme's discrete wave numbers and against the bulk band at q;
// - grid convergence: the Bloch sum of the rows of an interior point at a
//   plane wave q approaches the bulk bands at k + q with the scheme's order.
#include "kp_matrix_fixture.hpp"

#include <cmath>
#include <numbers>

namespace {

class KpBulkLimit : public KpMatrix {
  protected:
    // The largest difference between the Bloch bands of point p and the bulk bands.
    double bloch_error(const assembled& a, int p, const std::array<double, 3>& k,
                       const std::array<double, 3>& q) {
        const auto got = bloch_bands(a, p, q);
        const auto want = bulk(k[0] + q[0], k[1] + q[1], k[2] + q[2]);
        double e = 0;
        for (std::size_t n = 0; n < want.size(); ++n)
            e = std::max(e, std::abs(got[n] - want[n]));
        return e;
    }
};

const std::array<double, 3> k_general = {0.02, 0.01, 0.005};

} // namespace

TEST_F(KpBulkLimit, BulkStatesAppearExactlyInThePeriodicSpectrum) {
    // 100 nodes 1 Angstrom apart in 1D; 8 x 8 and 5 x 5 x 5 nodes in 2D and 3D.
    const struct {
        int dim, nodes;
        const char* scheme;
    } cases[] = {{1, 100, "finitedifference1D"},
                 {1, 100, "box-integration"},
                 {2, 8, "box-integration"},
                 {3, 5, "box-integration"}};
    for (const auto& c : cases) {
        fresh();
        gaas(c.dim, c.nodes);
        controls(c.dim, c.scheme);
        const auto a = assemble("lapack", std::vector<std::string>(static_cast<std::size_t>(c.dim), "per"),
                                k_general[0], k_general[1], k_general[2]);
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        EXPECT_LT(worst_distance(bulk(k_general[0], k_general[1], k_general[2]), spectrum(a)), 1e-9)
            << c.dim << "D " << c.scheme;
    }
}

TEST_F(KpBulkLimit, SecondConductionLevelIsThePlaneWaveOfTheFirstHarmonic) {
    // On the periodic line of 100 nodes 1 Angstrom apart the plane wave of q
    // = 2 pi / 100 is a state of the finite differences: the bulk
    // Hamiltonian H0 + T k + M k^2 with the first-order terms taken at the
    // scheme's wave number, sin(q h) / h (central) or 2 sin(q h / 2) / h
    // (one-sided: the one-sided differences carry a phase that the s-like
    // components absorb), and the second-order ones at (2 - 2 cos(q h)) /
    // h^2, formed from bulk matrices at +-k. Box integration against the
    // bulk band at q itself, 199.451 meV above E_c.
    gaas(1, 100);
    const double h = 1.0, q = 2 * std::numbers::pi / 100.0;
    const double ec = bulk(0, 0, 0)[7];
    const double reference = 1000 * (bulk(q, 0, 0)[7] - ec);
    EXPECT_NEAR(reference, 199.451, 0.001);
    const auto matrix = [&](double kx) {
        sq3::kp_bulk::hamiltonian8 m;
        const auto r = test_support::run_captured([&] { m = sq3::kp_bulk::setup_kpbulk(1, kx, 0, 0, phi); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return m;
    };
    // The conduction level (meV above E_c) of H0 + T s + M c.
    const auto level = [&](double s, double c) {
        const auto hs = matrix(s), hms = matrix(-s), hc = matrix(std::sqrt(c)), hmc = matrix(-std::sqrt(c));
        std::vector<cplx> block(64);
        for (int col = 1; col <= 8; ++col)
            for (int row = 1; row <= 8; ++row)
                block[static_cast<std::size_t>((row - 1) + 8 * (col - 1))] =
                    0.5 * (hs(row, col) - hms(row, col)) + 0.5 * (hc(row, col) + hmc(row, col));
        std::vector<double> e(8);
        sq3::kp_bulk::eigenvalues_dim_x_dim(8, block, e);
        std::sort(e.begin(), e.end());
        return 1000 * (e[7] - ec);
    };
    const double c2 = (2 - 2 * std::cos(q * h)) / (h * h);
    const struct {
        const char* scheme;
        bool one_sided;
        double expected, tolerance;
    } cases[] = {{"finitedifference1D", false, level(std::sin(q * h) / h, c2), 1e-6},
                 {"finitedifference1D", true, level(2 * std::sin(q * h / 2) / h, c2), 1e-6},
                 {"box-integration", false, reference, 0.3}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.scheme) + (c.one_sided ? " one-sided" : "");
        controls(1, c.scheme);
        sq3::control_numeric::schroedingerkponesided1dl = c.one_sided;
        const auto a = assemble("lapack", {"per"});
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        const auto s = spectrum(a);
        // Above the two states of E_c (spin) come four: q and -q, both spins.
        const auto first = std::lower_bound(s.begin(), s.end(), ec - 1e-9);
        ASSERT_GE(s.end() - first, 7);
        EXPECT_NEAR(1000 * (first[1] - ec), 0.0, 1e-6) << name;
        for (int n = 2; n <= 5; ++n)
            EXPECT_NEAR(1000 * (first[n] - ec), c.expected, c.tolerance) << name << " state " << n;
        EXPECT_NEAR(c.expected, reference, 0.3) << name;
        EXPECT_GT(1000 * (first[6] - first[5]), 100.0) << name;
    }
}

TEST_F(KpBulkLimit, BlochBandsConvergeToTheBulkWithTheSchemesOrder) {
    // Nodes h, h/2, h/4 apart at a fixed plane wave: box integration and the
    // finite differences with central first-order terms are of second
    // order, with one-sided first-order terms of first order.
    const struct {
        int dim;
        const char* scheme;
        bool one_sided;
        std::vector<std::string> boundary;
        std::array<double, 3> k, q;
        double lowest_ratio, highest_ratio;
    } cases[] = {
        {1, "box-integration", false, {"per"}, k_general, {0.05, 0, 0}, 3.6, 4.4},
        {1, "finitedifference1D", false, {"per"}, k_general, {0.05, 0, 0}, 3.6, 4.4},
        {1, "finitedifference1D", true, {"per"}, k_general, {0.05, 0, 0}, 1.8, 2.3},
        {2, "box-integration", false, {"per", "per"}, k_general, {0.03, -0.02, 0}, 3.6, 4.4},
        {2, "finite-differences", false, {"dir", "dir"}, {0, 0, 0.005}, {0.03, -0.02, 0}, 3.6, 4.4},
        {2, "finite-differences", true, {"dir", "dir"}, {0, 0, 0.005}, {0.03, -0.02, 0}, 1.8, 2.3},
        {3, "box-integration", false, {"per", "per", "per"}, k_general, {0.03, -0.02, 0.01}, 3.6, 4.4},
        {3, "finite-differences", false, {"dir", "dir", "dir"}, {0, 0, 0}, {0.03, -0.02, 0.01}, 3.6, 4.4},
        {3, "finite-differences", true, {"dir", "dir", "dir"}, {0, 0, 0}, {0.03, -0.02, 0.01}, 1.8, 2.3},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.dim) + "D " + c.scheme + (c.one_sided ? " one-sided" : "");
        const int nodes = c.dim == 1 ? 40 : (c.dim == 2 ? 8 : 5);
        std::vector<double> errors;
        for (const double h : {1.0, 0.5, 0.25}) {
            fresh();
            gaas(c.dim, nodes, h);
            controls(c.dim, c.scheme);
            (c.dim == 1   ? sq3::control_numeric::schroedingerkponesided1dl
             : c.dim == 2 ? sq3::control_numeric::schroedingerkponesided2dl
                          : sq3::control_numeric::schroedingerkponesided3dl) = c.one_sided;
            const auto a = assemble("lapack", c.boundary, c.k[0], c.k[1], c.k[2]);
            ASSERT_FALSE(a.stopped) << a.out << a.message;
            // The centre node, whose stencil lies inside the cluster.
            int centre = 1, stride = 1;
            for (int d = 0; d < c.dim; ++d, stride *= nodes)
                centre += (nodes / 2) * stride;
            errors.push_back(bloch_error(a, centre, c.k, c.q));
            // At q = 0 the Bloch sum is the bulk Hamiltonian at k.
            EXPECT_LT(bloch_error(a, centre, c.k, {0, 0, 0}), 1e-9) << name << " h " << h;
        }
        for (std::size_t n = 1; n < errors.size(); ++n) {
            const double ratio = errors[n - 1] / errors[n];
            EXPECT_GT(ratio, c.lowest_ratio) << name << " step " << n;
            EXPECT_LT(ratio, c.highest_ratio) << name << " step " << n;
        }
        EXPECT_LT(errors.back(), 1e-3) << name;
    }
}

TEST_F(KpBulkLimit, FiniteDifferencesCarryTheWaveVectorOfOneSimulatedAxis) {
    // The finite-difference mixed stencil of two simulated axes has no
    // wave-vector offset: the bulk Hamiltonian is exact at q = 0 when k has a
    // component along at most one simulated axis (besides the free axes).
    const struct {
        int dim;
        std::array<double, 3> k;
    } cases[] = {{2, {0.02, 0, 0.005}}, {2, {0, 0.01, 0.005}}, {3, {0.02, 0, 0}}, {3, {0, 0, 0.005}}};
    for (const auto& c : cases) {
        fresh();
        const int nodes = c.dim == 2 ? 8 : 5;
        gaas(c.dim, nodes);
        controls(c.dim, "finite-differences");
        const auto a = assemble("lapack", std::vector<std::string>(static_cast<std::size_t>(c.dim), "dir"),
                                c.k[0], c.k[1], c.k[2]);
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        const int centre = c.dim == 2 ? 1 + 4 + 8 * 4 : 1 + 2 + 5 * 2 + 25 * 2;
        EXPECT_LT(bloch_error(a, centre, c.k, {0, 0, 0}), 1e-9) << c.dim << "D k " << c.k[0] << " " << c.k[1];
    }
}
