// The closed-device states of the built-in 3D CBR device: the seven-point
// product on a corner point, the lowest states with and without the lowered
// contact planes against the closed forms of the cube, the eigenstate file
// (its records, a round trip, a foreign grid) and the stop when states do
// not converge.
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine3d.hpp"
#include "CBR/chebyshev_lanczos_real.hpp"
#include "CBR/device_setup_routines3d.hpp"
#include "CBR/lead_modes3d.hpp"
#include "in_out_unformatted/raw_records.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace l3 = sq3::leads3d;
namespace r3 = sq3::mod_cbr_routine3d;
using test_support::run_captured;

namespace {

constexpr double ev = 1.60219e-12, t0 = sq3::lead_modes3d::t0, pi = std::numbers::pi;

class ClosedDevice3d : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    sq3::array2<double> evecs{{l3::points, r3::num_states}};
    std::vector<double> evals = std::vector<double>(r3::num_states);

    void SetUp() override {
        sq3::control_cbr::cbr_directoryc = "";
        sq3::device_setup_routines3d::setup_leads3d();
        sq3::device_setup_routines3d::setup_potential3d(0);
    }
};

TEST_F(ClosedDevice3d, LowestStatesMatchTheCube) {
    const auto r = run_captured([&] { r3::calc_eigenvalues3d(evecs, evals); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(test_support::contains(r.out, "Number of converged eigenvalues:          100")) << r.out;
    // The contact planes carry 5 t0: the z part of the lowest state vanishes,
    // 4 t0 (1 - cos(pi / 22)); then the first x (or y) excitation.
    EXPECT_NEAR(evals[0] / ev, 4 * t0 * (1 - std::cos(pi / 22)) / ev, 1e-10);
    EXPECT_NEAR(evals[0] / ev, 23.1525e-3, 1e-7);
    EXPECT_NEAR(evals[1] / ev, 35.855e-3, 1e-6);
    for (std::size_t k = 1; k < evals.size(); ++k)
        EXPECT_GE(evals[k], evals[k - 1] - 1e-12 * t0);

    // The Chebyshev-filtered solver on the same operator: the ten lowest
    // states, damped above 0.3 eV, as Rayleigh quotients.
    std::vector<double> low(10);
    sq3::array2<double> z({l3::points, 10});
    int nconv = 0;
    const auto f8 = run_captured([&] {
        sq3::mod_eigensolver_real_arpack2::eigensolver_real_arpack2(
            0, l3::points, true, "LM", 10, 1e-14, 3000, 0.0, 1, nconv, low, z, sq3::matrix_cbr3d::diag.flat(),
            r3::matvec_3d, 8, 0.3 * ev, 12 * t0);
    });
    ASSERT_FALSE(f8.stopped()) << f8.out << f8.message;
    ASSERT_EQ(nconv, 10);
    std::sort(low.begin(), low.end());
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(low[k] / ev, evals[k] / ev, 1e-10) << k;

    r3::save_eigenstates(evecs, evals, "", 0);
    EXPECT_EQ(cbr_test::record_lengths(work.dir / "save_eigenstates000.raw"),
              (std::vector<std::uint32_t>{4, 4, 7408800, 800}));
    sq3::array2<double> back({l3::points, r3::num_states});
    std::vector<double> back_evals(r3::num_states);
    r3::read_eigenstates(back, back_evals, "", 0);
    EXPECT_EQ(back_evals, evals);
    EXPECT_EQ(back(4630, 7), evecs(4630, 7));
}

TEST_F(ClosedDevice3d, WithoutContactsTheLowestStateIsTheHardWallCube) {
    std::fill(l3::neu_bc.begin(), l3::neu_bc.end(), 0.0);
    const auto r = run_captured([&] { r3::calc_eigenvalues3d(evecs, evals); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_NEAR(evals[0] / ev, 6 * t0 * (1 - std::cos(pi / 22)) / ev, 1e-10);
    EXPECT_NEAR(evals[0] / ev, 34.729e-3, 1e-6);
}

TEST_F(ClosedDevice3d, ProductOfACornerPointAndFileAndConvergenceStops) {
    r3::build_hamiltonian3d();
    std::vector<double> x(l3::points, 0.0), y(l3::points, 5.0);
    x[0] = 1.0;
    r3::matvec_3d(l3::points, sq3::matrix_cbr3d::diag.flat(), x, 0, y);
    for (int i = 1; i <= l3::points; ++i) {
        const double want = i == 1 ? sq3::matrix_cbr3d::diag(1) : (i == 2 || i == 22 || i == 442 ? -t0 : 0.0);
        EXPECT_EQ(y[static_cast<std::size_t>(i - 1)], want) << i;
    }
    EXPECT_EQ(sq3::matrix_cbr3d::diag(1), 5 * t0);

    {
        sq3::raw_records::record_writer w((work.dir / "save_eigenstates.raw").string(), "test");
        w.int_record(100);
        w.int_record(9000);
    }
    const auto foreign = run_captured([&] { r3::read_eigenstates(evecs, evals, ""); });
    EXPECT_EQ(foreign.message, "ERROR in 'read_eigenstates': number of grid points not the same!");

    const auto few = run_captured([] { r3::check_converged(100, 98); });
    EXPECT_EQ(few.status, 1);
    EXPECT_EQ(few.message, "Error calc_eigenvalues3D: only 98 of 100 closed-device eigenvalues converged.");
    EXPECT_FALSE(run_captured([] { r3::check_converged(100, 100); }).stopped());
}

// With both leads "wire" the Woodbury form in contact space and the
// projected form in mode space are the same operator: equal T12.
TEST_F(ClosedDevice3d, WoodburyAndProjectedAgreeForWireLeads) {
    const auto p = run_captured([] { r3::cbr_routine3d_projected(1, 0); });
    ASSERT_FALSE(p.stopped()) << p.message;
    const auto w = run_captured([] { r3::cbr_routine3d_woodbury(2, 0); });
    ASSERT_FALSE(w.stopped()) << w.message;
    const auto lines = test_support::lines(test_support::read_file(work.dir / "Transmission_CBR002.dat"));
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.front(), " E[eV] lead12 ");
    double largest = 0.0;
    for (int e = 1; e <= 100; ++e) {
        const auto v = test_support::numbers_of(lines[static_cast<std::size_t>(e)]);
        ASSERT_EQ(v.size(), 2u);
        const double tp = sq3::common_arrays3d::transmission(e, 1, 2);
        EXPECT_NEAR(v[1], tp, 1e-8 * std::max(1.0, tp)) << e;
        largest = std::max(largest, tp);
    }
    EXPECT_GT(largest, 10.0);
}

// The projected routine refuses a plane-wave lead before any state is
// computed, and more states than were computed after their file is written.
TEST_F(ClosedDevice3d, ProjectedRoutineStopsOnBulkLeadsAndTooManyStates) {
    l3::contact_model[1] = "bulk";
    const auto bulk = run_captured([] { r3::cbr_routine3d_projected(1, 0); });
    EXPECT_EQ(bulk.message, "ERROR for use of projected CBR contact_model must 'wire' for all leads");
    EXPECT_FALSE(test_support::contains(bulk.out, "Start diagonalization")) << bulk.out;
    l3::contact_model[1] = "wire";
    sq3::device_constants3d::max_num_ev_cbr = 101;
    const auto many = run_captured([] { r3::cbr_routine3d_projected(1, 0); });
    EXPECT_TRUE(many.stopped());
    EXPECT_TRUE(test_support::contains(many.message, "max_num_ev_CBR")) << many.message;
    EXPECT_TRUE(std::filesystem::exists(work.dir / "save_eigenstates000.raw"));
    EXPECT_FALSE(std::filesystem::exists(work.dir / "Transmission_CBR001.dat"));
}

// Plane-wave ("bulk") leads: four times the wire's 44 modes per lead, and
// the Woodbury routine takes them: at no energy does T12 exceed the number
// of plane waves open in a lead (eps_m < E), nor fall below 0.
TEST_F(ClosedDevice3d, WoodburyTakesPlaneWaveLeads) {
    l3::contact_model = {"bulk", "bulk"};
    sq3::device_setup_routines3d::count_lead_modes3d();
    EXPECT_EQ(l3::num_modes[0], 176);
    EXPECT_EQ(l3::num_modes[1], 176);
    EXPECT_EQ(l3::dim_modes, 352);
    sq3::array2<std::complex<double>> modes({l3::max_num_modes, l3::max_contact_size}),
        kvec({l3::max_num_modes, sq3::lead_modes3d::num_energies});
    std::vector<double> eps(static_cast<std::size_t>(l3::max_num_modes));
    sq3::lead_modes3d::bulk_lead_modes3d(1, modes, kvec, eps);
    const auto w = run_captured([] { r3::cbr_routine3d_woodbury(3, 0); });
    ASSERT_FALSE(w.stopped()) << w.message;
    const auto lines = test_support::lines(test_support::read_file(work.dir / "Transmission_CBR003.dat"));
    ASSERT_EQ(lines.size(), 101u);
    double largest = 0.0;
    for (int e = 1; e <= 100; ++e) {
        const auto v = test_support::numbers_of(lines[static_cast<std::size_t>(e)]);
        ASSERT_EQ(v.size(), 2u);
        const double energy = sq3::common_arrays3d::energy(e).real();
        const auto open = std::count_if(eps.begin(), eps.end(), [&](double x) { return x < energy; });
        EXPECT_GE(v[1], -1e-9) << e;
        EXPECT_LE(v[1], static_cast<double>(open) + 1e-6) << e;
        largest = std::max(largest, v[1]);
    }
    EXPECT_GT(largest, 1.0);
}

// gr(B1, B2) of the Woodbury form equals the contact-space Dyson solve
// (I - g0 U V) gr = g0 on a small case with unequal leads (3 and 2 rows,
// 2 and 1 modes), so that every block offset is exercised.
TEST(Woodbury, EqualsTheContactSpaceDysonSolve) {
    using cplx = std::complex<double>;
    const int p1 = 3, p2 = 2, m1 = 2, ds = p1 + p2, dm = m1 + 1;
    sq3::array2<cplx> g0({ds, ds}), u({ds, dm}, cplx{}), v({dm, ds}, cplx{}), gr12({p1, p2});
    for (int c = 1; c <= ds; ++c)
        for (int r = 1; r <= ds; ++r)
            g0(r, c) = cplx(0.3 / (1 + r + c) + (r == c ? 1.1 : 0.0), 0.0);
    for (int m = 1; m <= dm; ++m) {
        const bool first = m <= m1;
        for (int r = first ? 1 : p1 + 1; r <= (first ? p1 : ds); ++r) {
            u(r, m) = cplx(0.2 * m - 0.1 * r, 0.3 + 0.05 * r);
            v(m, r) = cplx(0.4 - 0.1 * m, -0.2 * r);
        }
    }
    r3::woodbury_work work;
    r3::woodbury_gr12(p1, p2, m1, g0, u, v, work, gr12);
    // Dense reference: A = I - g0 U V, then gr = A^-1 g0 by Gaussian elimination.
    std::vector<std::vector<cplx>> a(ds, std::vector<cplx>(2 * ds));
    for (int i = 0; i < ds; ++i)
        for (int j = 0; j < ds; ++j) {
            cplx uv{};
            for (int k = 0; k < ds; ++k) {
                cplx uvk{};
                for (int m = 1; m <= dm; ++m)
                    uvk += u(k + 1, m) * v(m, j + 1);
                uv += g0(i + 1, k + 1) * uvk;
            }
            a[i][j] = (i == j ? 1.0 : 0.0) - uv;
            a[i][ds + j] = g0(i + 1, j + 1);
        }
    for (int c = 0; c < ds; ++c) {
        int best = c;
        for (int r = c + 1; r < ds; ++r)
            if (std::abs(a[r][c]) > std::abs(a[best][c])) best = r;
        std::swap(a[c], a[best]);
        for (int r = 0; r < ds; ++r) {
            if (r == c) continue;
            const cplx f = a[r][c] / a[c][c];
            for (int k = c; k < 2 * ds; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int c = 1; c <= p2; ++c)
        for (int r = 1; r <= p1; ++r) {
            const cplx ref = a[r - 1][ds + p1 + c - 1] / a[r - 1][r - 1];
            EXPECT_LT(std::abs(gr12(r, c) - ref), 1e-13) << r << " " << c;
        }
}

} // namespace
