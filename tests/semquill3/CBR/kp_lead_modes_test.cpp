// Complex band structure of a lead of the four-band k.p device: the Bloch
// problem each eigenpair solves, the closure of the spectrum under
// lambda -> 1 / conj(lambda), the number of propagating states of the 11-point
// lead of the flat device against its subband thresholds, the couplings'
// independence of energy and potential and their side, the wave vector of a
// Bloch factor, the retry at shifted energies and the stops.
#include "CBR/kp/complex_bandstructure_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kc = sq3::cbr_kp::constants;
namespace km = sq3::cbr_kp::matrices;
namespace lk = sq3::cbr_kp::leads_kp;
namespace cb = sq3::cbr_kp::complex_bandstructure;
using cplx = std::complex<double>;
using sq3::array1;
using sq3::array2;
using test_support::contains;
using test_support::run_captured;

namespace {

struct lead_solution {
    array1<cplx> k, lambda;
    array2<cplx> left, right, coupling, vg, boundary;
};

class KpLead : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    int w = 11;

    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        kc::num_bands = 4;
        kc::nx = kc::ny = 11;
        kc::delta_x = kc::delta_y = 5.0;
        km::allocate_coefficient_matrices(4);
        km::setup_matrices_4band_100_011(0.0, 6.98, 2.06, 2.93);
        // Leads: 1 left (x = 1), 2 right (x = nx), 3 bottom (y = 1), 4 a
        // border row that does not exist (y = 5).
        lk::low_contact_edge.allocate({4, 3});
        const int table[4][3] = {{1, 1, 1}, {1, 11, 1}, {0, 1, 1}, {0, 1, 5}};
        for (int l = 1; l <= 4; ++l)
            for (int c = 1; c <= 3; ++c)
                lk::low_contact_edge(l, c) = table[l - 1][c - 1];
    }
    void TearDown() override { cb::detail::eigensolver = cb::detail::lapack_eigensolver; }

    lead_solution solve(int lead, double energy, const array1<double>& pot, double de = 0.001) {
        const int t = 4 * w;
        lead_solution s{array1<cplx>({2 * t}),        array1<cplx>({2 * t}), array2<cplx>({2 * t, 2 * t}),
                        array2<cplx>({2 * t, 2 * t}), array2<cplx>({t, t}),  array2<cplx>({t, t}),
                        array2<cplx>({t, t})};
        cb::solve_lead_hamiltonian(lead, w, t, pot, energy, de, s.k, s.left, s.right, s.lambda, s.coupling,
                                   s.vg, s.boundary);
        return s;
    }
    array1<double> flat() const { return array1<double>({w}, 0.0); }
};

int propagating(const lead_solution& s) {
    int n = 0;
    for (const cplx& k : s.k)
        n += std::abs(k.imag()) < 1e-8;
    return n;
}

} // namespace

TEST_F(KpLead, EveryEigenpairSolvesTheBlochProblemOfTheLead) {
    const int t = 4 * w;
    array1<double> pot({w});
    for (int j = 1; j <= w; ++j)
        pot(j) = 0.02 * std::sin(j);
    const double e = 0.07;
    const auto s = solve(1, e, pot);
    ASSERT_EQ(s.k.size(), static_cast<std::size_t>(8 * w));
    // The next slice carries the amplitudes of this one divided by lambda.
    for (int m = 1; m <= 2 * t; ++m) {
        const cplx lam = s.lambda(m);
        for (int i = 1; i <= t; ++i)
            ASSERT_NEAR(std::abs(s.right(t + i, m) * lam - s.right(i, m)), 0.0, 1e-10) << m;
        // The wave vector is i ln(lambda) / D.
        EXPECT_NEAR(std::abs(std::exp(cplx{0, -1} * s.k(m) * kc::delta_x) - lam), 0.0, 1e-12 * std::abs(lam));
    }
    // A Hermitian lead: with lambda every 1 / conj(lambda) is a Bloch factor.
    for (int m = 1; m <= 2 * t; ++m) {
        const cplx mirror = 1.0 / std::conj(s.lambda(m));
        double nearest = 1e300;
        for (int q = 1; q <= 2 * t; ++q)
            nearest = std::min(nearest, std::abs(s.lambda(q) - mirror) / std::abs(mirror));
        EXPECT_LT(nearest, 1e-7) << s.lambda(m);
    }
}

// The 11-point lead of the flat device opens its subbands at 15.61, 56.6,
// 61.37, 129.38 and 134.17 meV: the propagating states come in pairs (one
// forward, one backward), 2, 6, 4, 6, 8 forward between the thresholds.
TEST_F(KpLead, PropagatingStatesOfTheFlatLeadFollowItsSubbands) {
    struct row {
        double e;
        int forward;
    };
    for (const row& r :
         {row{0.010, 0}, row{0.030, 2}, row{0.059, 6}, row{0.100, 4}, row{0.131, 6}, row{0.150, 8}}) {
        for (int lead : {1, 2})
            EXPECT_EQ(propagating(solve(lead, r.e, flat())), 2 * r.forward) << r.e;
    }
}

TEST_F(KpLead, CouplingsDependOnTheSideOnlyAndTheBoundaryMatrixIsHermitian) {
    array1<double> bumpy({w});
    for (int j = 1; j <= w; ++j)
        bumpy(j) = 0.01 * j;
    const auto a = solve(1, 0.0, flat());
    const auto b = solve(1, 0.12, bumpy);
    const auto right = solve(2, 0.05, flat());
    const auto bottom = solve(3, 0.05, flat());
    const int t = 4 * w;
    for (int j = 1; j <= t; ++j)
        for (int i = 1; i <= t; ++i) {
            EXPECT_EQ(a.coupling(i, j), b.coupling(i, j));
            EXPECT_EQ(a.vg(i, j), b.vg(i, j));
            EXPECT_EQ(a.boundary(i, j), b.boundary(i, j));
            EXPECT_EQ(right.coupling(i, j), right.vg(i, j));
            EXPECT_NEAR(std::abs(a.coupling(i, j) - std::conj(a.vg(j, i))), 0.0, 1e-15);
            EXPECT_NEAR(std::abs(a.boundary(i, j) - std::conj(a.boundary(j, i))), 0.0, 1e-15);
            EXPECT_NEAR(std::abs(bottom.boundary(i, j) - std::conj(bottom.boundary(j, i))), 0.0, 1e-15);
        }
}

namespace {
int failures_left = 0;
// Fails while failures_left > 0, then hands fixed Bloch factors back.
int scripted(int n, cplx* a, cplx* w, cplx* vl, cplx* vr) {
    if (failures_left > 0) {
        --failures_left;
        return 7;
    }
    const int info = cb::detail::lapack_eigensolver(n, a, w, vl, vr);
    const double d = 5.0;
    w[0] = {-1.0, 0.0};
    w[1] = std::exp(cplx{0, -0.3 * d});
    w[2] = {std::exp(-0.2 * d), 0.0}; // decays along the transport direction
    return info;
}
} // namespace

TEST_F(KpLead, FailedEigensolvesRetryAtShiftedEnergies) {
    cb::detail::eigensolver = scripted;
    failures_left = 2;
    lead_solution s;
    const auto r = run_captured([&] { s = solve(1, 0.2, flat(), 0.01); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Error solve_lead_hamiltonian: while solving for complex band_structure"));
    EXPECT_TRUE(contains(r.out, "info   = "));
    EXPECT_TRUE(contains(r.out, "Trying slightly different energy:   0.2001")) << r.out;
    EXPECT_TRUE(contains(r.out, "Trying slightly different energy:   0.2002")) << r.out;
    EXPECT_FALSE(contains(r.out, "0.2003"));
    const double pi = std::numbers::pi;
    EXPECT_NEAR(s.k(1).real(), -pi / 5.0, 1e-15);
    EXPECT_NEAR(s.k(1).imag(), 0.0, 1e-15);
    EXPECT_NEAR(s.k(2).real(), 0.3, 1e-14);
    EXPECT_NEAR(s.k(3).imag(), -0.2, 1e-14);

    failures_left = 1000;
    const auto stopped = run_captured([&] { s = solve(1, 0.2, flat(), 0.01); });
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(contains(stopped.out, "0.201")) << stopped.out;
    EXPECT_TRUE(
        contains(stopped.out, "Error solve_lead_hamiltonian: no complex band structure at 11 energies"))
        << stopped.out;
    EXPECT_FALSE(contains(stopped.out, "0.2011"));
}

TEST_F(KpLead, LeadOffTheBorderStopsAfterTheEigenproblem) {
    const auto r = run_captured([&] { solve(4, 0.05, flat()); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error solve_lead_hamiltonian: Check definition of leads. (1)");
}
