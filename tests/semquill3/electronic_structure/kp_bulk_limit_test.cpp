// The bulk limit of the assembled 8-band matrix of homogeneous GaAs (S
// rescaled to 1), against the bulk Hamiltonian of kp_bulk as the
// independent reference:
// - exact: on a periodic cluster the states of wave vector k itself are the
//   bulk states at k, whatever the grid;
// - with derivatives: the second conduction level of a periodic 1D cluster,
//   a plane wave of q = 2 pi / L, against the bulk band at q;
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
    gaas(1, 100);
    const double q = 2 * std::numbers::pi / 100.0;
    const double ec = bulk(0, 0, 0)[7];
    // The reference: the bulk conduction band at q, 199.451 meV above E_c.
    const double reference = 1000 * (bulk(q, 0, 0)[7] - ec);
    EXPECT_NEAR(reference, 199.451, 0.001);
    const struct {
        const char* scheme;
        double expected, tolerance;
    } cases[] = {{"finitedifference1D", 199.39, 0.005}, {"box-integration", reference, 0.3}};
    for (const auto& c : cases) {
        controls(1, c.scheme);
        const auto a = assemble("lapack", {"per"});
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        const auto s = spectrum(a);
        // Above the two states of E_c (spin) come four: q and -q, both spins.
        const auto first = std::lower_bound(s.begin(), s.end(), ec - 1e-9);
        ASSERT_GE(s.end() - first, 7);
        EXPECT_NEAR(1000 * (first[1] - ec), 0.0, 1e-6) << c.scheme;
        for (int n = 2; n <= 5; ++n)
            EXPECT_NEAR(1000 * (first[n] - ec), c.expected, c.tolerance) << c.scheme << " state " << n;
        EXPECT_GT(1000 * (first[6] - first[5]), 100.0) << c.scheme;
    }
}

TEST_F(KpBulkLimit, BlochBandsConvergeToTheBulkWithTheSchemesOrder) {
    // Nodes h, h/2, h/4 apart at a fixed plane wave: box integration is of
    // second order, the finite differences of first order (the one-sided
    // differences of the momentum terms).
    const struct {
        int dim;
        const char* scheme;
        std::vector<std::string> boundary;
        std::array<double, 3> k, q;
        double lowest_ratio, highest_ratio;
    } cases[] = {
        {1, "box-integration", {"per"}, k_general, {0.05, 0, 0}, 3.6, 4.4},
        {1, "finitedifference1D", {"per"}, k_general, {0.05, 0, 0}, 1.8, 2.3},
        {2, "box-integration", {"per", "per"}, k_general, {0.03, -0.02, 0}, 3.6, 4.4},
        {2, "finite-differences", {"dir", "dir"}, {0, 0, 0.005}, {0.03, -0.02, 0}, 1.8, 2.3},
        {3, "box-integration", {"per", "per", "per"}, k_general, {0.03, -0.02, 0.01}, 3.6, 4.4},
        {3, "finite-differences", {"dir", "dir", "dir"}, {0, 0, 0}, {0.03, -0.02, 0.01}, 1.8, 2.3},
    };
    for (const auto& c : cases) {
        const int nodes = c.dim == 1 ? 40 : (c.dim == 2 ? 8 : 5);
        std::vector<double> errors;
        for (const double h : {1.0, 0.5, 0.25}) {
            fresh();
            gaas(c.dim, nodes, h);
            controls(c.dim, c.scheme);
            const auto a = assemble("lapack", c.boundary, c.k[0], c.k[1], c.k[2]);
            ASSERT_FALSE(a.stopped) << a.out << a.message;
            // The centre node, whose stencil lies inside the cluster.
            int centre = 1, stride = 1;
            for (int d = 0; d < c.dim; ++d, stride *= nodes)
                centre += (nodes / 2) * stride;
            errors.push_back(bloch_error(a, centre, c.k, c.q));
            // At q = 0 the Bloch sum is the bulk Hamiltonian at k.
            EXPECT_LT(bloch_error(a, centre, c.k, {0, 0, 0}), 1e-9)
                << c.dim << "D " << c.scheme << " h " << h;
        }
        for (std::size_t n = 1; n < errors.size(); ++n) {
            const double ratio = errors[n - 1] / errors[n];
            EXPECT_GT(ratio, c.lowest_ratio) << c.dim << "D " << c.scheme << " step " << n;
            EXPECT_LT(ratio, c.highest_ratio) << c.dim << "D " << c.scheme << " step " << n;
        }
        EXPECT_LT(errors.back(), 1e-3) << c.dim << "D " << c.scheme;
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
