// The states of the k.p leads at one energy: the classification rules at
// their boundaries and the order inside a class, the D matrices and a pairing
// that leaves a column empty, the output lines, and on the flat 11 x 11
// device the counts per class and the self-energies, whose broadening
// i (Sigma - Sigma^H) has one positive eigenvalue per open channel.
#include "CBR/cbr_data.hpp"
#include "CBR/kp/device_setup_routines_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_files.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/lead_states_kp.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace kc = sq3::cbr_kp::constants;
namespace km = sq3::cbr_kp::matrices;
namespace lk = sq3::cbr_kp::leads_kp;
namespace cb = sq3::cbr_kp::complex_bandstructure;
namespace dev = sq3::cbr_kp::device_setup_routines_kp;
using cplx = std::complex<double>;
using sq3::array1;
using sq3::array2;
using sq3::array3;
using test_support::contains;
using test_support::run_captured;

namespace {

// Checks how lead states are found, sorted, paired and written, first on a complete flat device
// and then on small hand-made inputs. The fixture fills namespace-level settings and the
// coefficient matrices. Where a device is needed, flat_device() adds the potential and both leads
// before get_complex_bandstructure2d stores its results in lk::lead_data. The other tests call the
// sorting, D matrix and output routines directly, so they need no device. Files written on the way
// are read back with lines_of and numbers_of. The sq3 arrays count from 1, the std containers from
// 0.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream f(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    return lines;
}

// Extraction ends at the first token that is not a number and drops the rest without an error, so
// callers check the size before they index the result.
std::vector<double> numbers_of(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

class KpLeadStates : public ::testing::Test {
  protected:
    cbr_test::scratch work;

    // The coefficient matrices must be allocated for four bands before they are filled. The
    // leading 0.0 is kz, which makes h0, hx and hy vanish and leaves only the second-order terms.
    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
        sq3::mod_physical_constants::electron_mass = 9.1093837015e-31;
        kc::num_bands = 4;
        kc::delta_x = kc::delta_y = 5.0;
        km::allocate_coefficient_matrices(4);
        km::setup_matrices_4band_100_011(0.0, 6.98, 2.06, 2.93);
    }

    // The flat 11 x 11 device with its left and right leads.
    void flat_device() {
        // The order matters: the potential v is an input of setup_leads, and the lead count and
        // the contact edge table are set up before that call. The size 484 is 4 bands times 121
        // grid points.
        kc::nx = kc::ny = 11;
        array1<double> v({121});
        array2<double> p({11, 11});
        dev::setup_potential("ZeroPotential", 11, 11, 0.5, 0.5, v, p);
        cc::num_leads = 2;
        lk::low_contact_edge.allocate({2, 3});
        int pairs = 0;
        dev::setup_leads(11, 11, 484, 0.5, 0.5, v, pairs);
    }
};

// Eigenvalues of the broadening i (Sigma - Sigma^H) of a lead.
std::vector<double> broadening(const array2<cplx>& sigma) {
    // Copies from indices that start at 1 into a column-major buffer that starts at 0: with n =
    // 44, element (1, 2) lands at offset 44.
    const int n = sigma.extent(1);
    std::vector<cplx> g(static_cast<std::size_t>(n * n));
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            g[static_cast<std::size_t>((i - 1) + n * (j - 1))] =
                cplx{0, 1} * (sigma(i, j) - std::conj(sigma(j, i)));
    std::vector<double> w(static_cast<std::size_t>(n));
    // Only the upper triangle is read. That is enough because i (Sigma - Sigma^H) is Hermitian for
    // whatever sigma is passed in. The call overwrites g and returns the eigenvalues in ascending
    // order.
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', n, g.data(), n, w.data()), 0);
    return w;
}

} // namespace

TEST_F(KpLeadStates, FlatLeadsCountOpenChannelsAndTheirBroadeningHasThatRank) {
    flat_device();
    struct row {
        double e;
        int forward;
    };
    // The channel count does not simply grow with energy: it falls from 6 at 0.059 to 4 at 0.100
    // and then rises again, so the rows cover closing channels as well as opening ones.
    const std::vector<row> rows{{0.030, 2}, {0.059, 6}, {0.100, 4}, {0.131, 6}, {0.150, 8}};
    for (const row& r : rows) {
        // Starts at -1 so that the zero checked below must have been written by the call.
        int failed = -1;
        cb::get_complex_bandstructure2d(r.e, 0.001, 1, failed);
        ASSERT_EQ(failed, 0);
        for (int lead = 1; lead <= 2; ++lead) {
            const auto& d = lk::lead_data[static_cast<std::size_t>(lead - 1)];
            EXPECT_EQ(d.num_statesv[0], r.forward) << r.e;
            EXPECT_EQ(d.num_statesv[2], r.forward) << r.e;
            // One slice holds 11 points times 4 bands = 44 components, and the forward states,
            // propagating plus evanescent, must fill it exactly. The same holds for the backward
            // ones.
            EXPECT_EQ(d.num_statesv[0] + d.num_statesv[1], 44);
            EXPECT_EQ(d.num_statesv[2] + d.num_statesv[3], 44);
            const auto w = broadening(d.sigmam);
            // Both tolerances scale with the largest eigenvalue, so the check does not depend on
            // the size of the self-energy. Rounding may push a closed channel down to -1e-8 of it,
            // while an open one must exceed 1e-6 of it.
            double top = 0;
            for (double x : w)
                top = std::max(top, std::abs(x));
            int open = 0;
            for (double x : w) {
                EXPECT_GT(x, -1e-8 * top) << r.e << " lead " << lead;
                open += x > 1e-6 * top;
            }
            EXPECT_EQ(open, r.forward) << r.e << " lead " << lead;
        }
    }
    // One counts line per lead and call; one dispersion and velocity line
    // per call, 21 and t + 1 = 45 numbers, forward velocities positive.
    const auto counts = lines_of("num_states_kp.dat");
    ASSERT_EQ(counts.size(), 2 * rows.size());
    // Lines alternate between the leads within each call, so index 2 is lead 1 at the second
    // energy. The counts 6 + 38 give 44 in both directions.
    EXPECT_EQ(numbers_of(counts[2]), (std::vector<double>{0.059, 6, 38, 6, 38}));
    for (int lead = 1; lead <= 2; ++lead) {
        const auto k = lines_of(sq3::cbr_kp::common_routines::getfilename(lead, "", "k_dispersion"));
        const auto v = lines_of(sq3::cbr_kp::common_routines::getfilename(lead, "", "group_velocity"));
        ASSERT_EQ(k.size(), rows.size());
        ASSERT_EQ(v.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto kn = numbers_of(k[i]), vn = numbers_of(v[i]);
            ASSERT_EQ(kn.size(), 21U);
            ASSERT_EQ(vn.size(), 45U);
            for (int m = 1; m <= 44; ++m) {
                // Entry 0 is the energy, so entry m belongs to state m. Evanescent states are
                // written with a velocity of exactly zero.
                if (m <= rows[i].forward)
                    EXPECT_GT(vn[static_cast<std::size_t>(m)], 0.0);
                else
                    EXPECT_EQ(vn[static_cast<std::size_t>(m)], 0.0);
            }
            for (int m = rows[i].forward + 1; m <= 20; ++m)
                EXPECT_EQ(kn[static_cast<std::size_t>(m)], 0.0);
        }
    }
}

TEST_F(KpLeadStates, ClassesAtTheirBoundariesAndOrderWithinAClass) {
    // t = 4, eight states.
    const std::vector<cplx> k{{0.1, 1e-13},  {0.2, 0.0},  {0.3, 0.0}, {-3.0, 0.0},
                              {0.1, -1e-13}, {0.25, 0.0}, {0.3, 0.0}, {0.5, 2e-13}};
    // The velocity decides only when Im k is exactly zero, and a zero velocity then counts as
    // forward: state 3 is in class 1, while -1e-13 puts state 2 in class 3. An imaginary part of
    // 1e-13 already makes a state evanescent, and its sign gives the direction. State 8 is
    // therefore forward evanescent despite its velocity of -4.
    const std::vector<double> v{0.0, -1e-13, 0.0, 5.0, 0.0, -1.0, 0.0, -4.0};
    array1<cplx> kv({8});
    array1<double> vv({8});
    for (int j = 1; j <= 8; ++j) {
        kv(j) = k[static_cast<std::size_t>(j - 1)];
        vv(j) = v[static_cast<std::size_t>(j - 1)];
    }
    array2<int> sorted({4, 8});
    array2<cplx> kvec({4, 4});
    std::array<int, 4> counts{};
    cb::sort_k_vectors(1, 8, 4, kv, vv, 0.05, sorted, kvec, counts);
    EXPECT_EQ(counts, (std::array<int, 4>{3, 2, 2, 1}));
    // Class 1: states 3 and 7 share the key 0.3 and keep their order, then 4.
    EXPECT_EQ(sorted(1, 1), 3);
    // The order within a class descends by signed value, not by magnitude, which is why -3.0 comes
    // last here and 0.25 precedes 0.2 in class 3.
    EXPECT_EQ(sorted(1, 2), 7);
    EXPECT_EQ(sorted(1, 3), 4);
    EXPECT_EQ(sorted(2, 1), 8);
    EXPECT_EQ(sorted(2, 2), 1);
    EXPECT_EQ(sorted(3, 1), 6);
    EXPECT_EQ(sorted(3, 2), 2);
    EXPECT_EQ(sorted(4, 1), 5);
    EXPECT_EQ(kvec(1, 3), cplx(-3.0, 0.0));
    EXPECT_EQ(lines_of("num_states_kp.dat").size(), 1U);

    // More states of one class than a slice has: the report, then a stop.
    for (int j = 1; j <= 8; ++j)
        kv(j) = {0.1 * j, 0.0}, vv(j) = 1.0;
    // All eight states now have real k and positive velocity, so class 1 would need 8 places where
    // a slice has dim / 2 = 4.
    const auto r = run_captured([&] { cb::sort_k_vectors(2, 8, 4, kv, vv, 0.05, sorted, kvec, counts); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(
        r.out, " Error sort_k_vectors: Incorrect number of sorted states: ANY(num_statesV > dim / 2)."));
    EXPECT_TRUE(contains(r.out, "group velocities = "));
}

TEST_F(KpLeadStates, DMatricesTakeStatesInPairs) {
    array2<cplx> vec({8, 8});
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 8; ++i)
            vec(i, j) = cplx(std::sin(i * j + 0.3), std::cos(2.0 * i - j));
    array2<int> sorted({4, 8});
    array3<cplx> d({4, 4, 4}), inv({4, 4, 4});
    // (2, 2, 2, 2): every slot full; the forward columns are states 1, 2
    // (propagating) then 3, 4 (evanescent).
    for (int c = 1; c <= 4; ++c)
        for (int m = 1; m <= 2; ++m)
            sorted(c, m) = 2 * (c - 1) + m;
    // Classes 3 and 4 hold states 5 to 8, so backward column col is state 4 + col. Rows 1 to 4 of
    // a vector go to slots 1 and 2, and rows 5 to 8 of the forward states go to slot 3.
    cb::get_d_matrices(8, 4, {2, 2, 2, 2}, sorted, vec, d);
    for (int col = 1; col <= 4; ++col)
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(d(1, i, col), vec(i, col));
            EXPECT_EQ(d(3, i, col), vec(4 + i, col));
            EXPECT_EQ(d(2, i, col), vec(i, 4 + col));
        }
    int failed = -1;
    cb::get_inverse_d_matrices(4, d, inv, failed);
    EXPECT_EQ(failed, 0);

    // (3, 1, 3, 1): the odd last state of each class is left out, slot 1 has
    // an empty column and cannot be inverted.
    sorted.fill(0);
    for (int m = 1; m <= 3; ++m)
        sorted(1, m) = m, sorted(3, m) = 4 + m;
    sorted(2, 1) = 4;
    sorted(4, 1) = 8;
    // The totals 3 + 1 = 4 pass the count check, but class 1 supplies just one pair, states 1 and
    // 2, and class 2 supplies none. Column 3 stays zero, which makes the block singular.
    cb::get_d_matrices(8, 4, {3, 1, 3, 1}, sorted, vec, d);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(d(1, i, 3), cplx{});
    const auto r = run_captured([&] { cb::get_inverse_d_matrices(4, d, inv, failed); });
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(contains(r.out, "Error get_inverse_D_matrices: Inversion of matrix failed."));

    // Only the forward total is wrong here, 3 + 0 instead of 4; the backward total 4 + 0 is right.
    const auto wrong = run_captured([&] { cb::get_d_matrices(8, 4, {3, 0, 4, 0}, sorted, vec, d); });
    EXPECT_EQ(wrong.message, "wrong number of states in subroutine 'get_D_matrices'");
}

TEST_F(KpLeadStates, DispersionLineKeepsItsTwentyPlaces) {
    const int t = 24;
    array2<cplx> kvec({4, t});
    for (int m = 1; m <= t; ++m)
        kvec(1, m) = {0.001 * m, 0.0};
    // With 22 propagating states, numbers 21 and 22 do not fit, and the last place holds state 20,
    // 0.001 * 20 = 0.020.
    cb::output_k_dispersion(3, t, {22, 2, 22, 2}, kvec, 0.07);
    // kvec still holds nonzero values, so the zeros expected on this line must come from the
    // propagating count of 0.
    cb::output_k_dispersion(3, t, {0, 24, 0, 24}, kvec, 0.08);
    const auto lines = lines_of("k_dispersion_lead3_kp.dat");
    ASSERT_EQ(lines.size(), 2U);
    const auto full = numbers_of(lines[0]), none = numbers_of(lines[1]);
    ASSERT_EQ(full.size(), 21U);
    EXPECT_DOUBLE_EQ(full[20], 0.020);
    ASSERT_EQ(none.size(), 21U);
    for (std::size_t i = 1; i < 21; ++i)
        EXPECT_EQ(none[i], 0.0);
}

TEST_F(KpLeadStates, WatchedModesGiveTheBandWeightOfEachPoint) {
    array2<cplx> modes({8, 2}); // two points, one forward and one backward state
    for (int r = 1; r <= 8; ++r)
        modes(r, 1) = cplx(r <= 4 ? 1.0 : 0.0, 0.0), modes(r, 2) = cplx(0.0, 0.5);
    // Each point sums |c|^2 over its four rows. The forward state gives 4 * 1 = 4 at the first
    // point and 0 at the second; the backward state gives 4 * 0.25 = 1 at both. The 7 becomes the
    // file suffix 007.
    cb::watch_eigenmodes(2, 7, modes, 1);
    EXPECT_EQ(lines_of("fwd_007"), (std::vector<std::string>{"   0.400000E+01", "   0.000000E+00"}));
    EXPECT_EQ(lines_of("bwd_007"), (std::vector<std::string>{"   0.100000E+01", "   0.100000E+01"}));
}
