// The CBR core at one energy on small devices set up by hand: the lead
// self-energies, a 1D barrier whose closed-device eigenstates come from the
// full diagonalisation of its tight-binding chain (checked against the
// Green's function of the open chain and the closed form of the barrier), the
// reflection form, the LDOS against the open chain, and the stops of the
// matrix procedures.
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/lead_dispersion.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace core = sq3::mod_cbr_core;
using cplx = std::complex<double>;
using sq3::array1;
using sq3::array2;
using test_support::contains;
using test_support::run_captured;

namespace {

// With this value barrier() gets k^2 = E m / h2b2m in 1/Angstrom^2, for E in eV and m in units of
// the free electron mass.
constexpr double h2b2m = 3.80998212; // eV Angstrom^2
constexpr double pi = std::numbers::pi;

// A 1D chain of n nodes, spacing 1 Angstrom, mass 0.067, Neumann ends (the
// end nodes carry t on the diagonal, the inner ones 2t), potential v; its
// two ends are the contacts of two one-mode leads with the band edge 0.
class Chain : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    int n = 0;
    double t = 0;
    std::vector<double> v;

    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = h2b2m;
        sq3::module_common_masks::domain_dimension = 1;
        t = sq3::mod_leaddispersion::get_t0(0.067, 1.0);
    }

    // Diagonalises the chain and fills the CBR state with its first nev states.
    void device(std::vector<double> potential, int nev) {
        // The potential needs at least two nodes: the off-diagonal e has one entry fewer than the
        // diagonal d, and the first and last node are the two contacts.
        v = std::move(potential);
        n = static_cast<int>(v.size());
        std::vector<double> d(v.size()), e(v.size() - 1, -t), z(v.size() * v.size());
        for (int i = 0; i < n; ++i)
            d[static_cast<std::size_t>(i)] =
                (i == 0 || i == n - 1 ? t : 2 * t) + v[static_cast<std::size_t>(i)];
        // On return d holds the eigenvalues in ascending order and z the orthonormal eigenvectors
        // column by column; e is overwritten.
        ASSERT_EQ(LAPACKE_dstev(LAPACK_COL_MAJOR, 'V', n, d.data(), e.data(), z.data(), n), 0);

        cc::num_leads = 2;
        // Two leads with one mode each give lead matrices of order 2, the same order as the
        // identity matrix set up at the end.
        cc::dim_mat = 2;
        cc::main_qr_num = 1;
        cc::num_eigenvectors_used.allocate({3}, nev);
        cm::devicegridpoints = n;
        cm::maxval_num_modes = 1;
        cm::cbr_leadv.assign(2, {});
        for (auto& l : cm::cbr_leadv) {
            // One Angstrom in metres, which the self-energy report prints as 0.1 nm.
            l.contact_spacing = 1e-10;
            l.num_modes_used.allocate({3}, 1);
            l.effective_massv.allocate({1}, 0.067);
            l.mode_energiesm.allocate({1, 1}, 0.0);
        }
        // The extent stays at least 1 for nev = 0, so the arrays exist even though the loops below
        // then fill nothing.
        cm::main_eigenvaluesm.allocate({std::max(nev, 1), 1});
        cm::main_eigenvectorsm.allocate({n, std::max(nev, 1), 1});
        for (int m = 1; m <= nev; ++m) {
            cm::main_eigenvaluesm(m, 1) = d[static_cast<std::size_t>(m - 1)];
            // State m starts at offset (m - 1) n of the column-major z: with n = 251, node 1 of
            // state 2 is z[251].
            for (int g = 1; g <= n; ++g)
                cm::main_eigenvectorsm(g, m, 1) = z[static_cast<std::size_t>((m - 1) * n + g - 1)];
        }
        cm::psih0_v.assign(static_cast<std::size_t>(nev), {});
        for (int m = 1; m <= nev; ++m) {
            auto& p = cm::psih0_v[static_cast<std::size_t>(m - 1)].vectorv;
            p.allocate({2});
            // Each lead touches the chain at one node, so a state's part on the contacts is just
            // its value at node 1 for lead 1 and at node n for lead 2.
            p(1) = cm::main_eigenvectorsm(1, m, 1);
            p(2) = cm::main_eigenvectorsm(n, m, 1);
        }
        sq3::allocate_cbr_mod::set_identitymatrixm(2);
        sq3::gitter::qcv.allocate({1});
        // Weight 1 at each node fits the eigenvectors of dstev, whose squares sum to 1 without any
        // further factor.
        sq3::gitter::qcv(1).norm_sgv.allocate({n}, 1.0);
    }

    // The open chain's Green's function column of contact 1 and the lead
    // self-energy at the energy, by a dense solve of (E - H - Sigma) x = e_1.
    std::vector<cplx> open_column(double energy, cplx& sigma) const {
        const cplx k = sq3::mod_leaddispersion::get_k_vec(1.0, t, energy);
        // An inner node continued into an ideal lead would carry 2t - t exp(ik). The end node
        // already holds t, so t (1 - exp(ik)) is left for the self-energy.
        sigma = t * (1.0 - std::exp(cplx(0, 1) * k));
        std::vector<cplx> a(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double diag = (i == 0 || i == n - 1 ? t : 2 * t) + v[static_cast<std::size_t>(i)];
            a[static_cast<std::size_t>(i * n + i)] = energy - diag;
            // The chain couples neighbours by -t, so E - H has +t beside the diagonal.
            if (i + 1 < n)
                a[static_cast<std::size_t>(i * n + i + 1)] = a[static_cast<std::size_t>((i + 1) * n + i)] = t;
        }
        // One sigma serves both ends because the two leads share the band edge 0 and the same t;
        // the potential at the end nodes has to be 0 for this to describe a smooth continuation.
        a[0] -= sigma;
        a[static_cast<std::size_t>(n * n - 1)] -= sigma;
        b[0] = 1.0;
        std::vector<lapack_int> piv(static_cast<std::size_t>(n));
        // zgesv overwrites b with the solution, so b leaves as the column G(g, 1) for all nodes g;
        // the matrix a is destroyed by the factorisation.
        EXPECT_EQ(LAPACKE_zgesv(LAPACK_COL_MAJOR, n, 1, a.data(), n, piv.data(), b.data(), n), 0);
        return b;
    }

    // Runs the core without LDOS or DOS output and returns the transmission between the leads,
    // which stands above the diagonal at (1, 2); the diagonal element of lead 1 and the element
    // below the diagonal must stay exactly 0.
    double cbr_transmission(double energy) {
        array2<double> tm;
        tm.allocate({2, 2});
        core::core_work w;
        core::cbr_core(1, energy, false, tm, nullptr, {}, w);
        EXPECT_EQ(tm(2, 1), 0.0);
        EXPECT_EQ(tm(1, 1), 0.0);
        return tm(1, 2);
    }
};

// The closed form of a rectangular barrier of height v0 and width a for one mass.
double barrier(double e, double v0, double a, double m) {
    const double k = std::sqrt(e * m / h2b2m);
    // At E = V0 the general form would divide by eta = 0, so its limit is used. For E = V0 = 0.3,
    // a = 50 and m = 0.067, k^2 a^2 / 4 = 3.297 and T = 1 / 4.297 = 0.2327. The energy must be
    // positive, as k is a divisor below.
    if (std::abs(e - v0) < 1e-12) return 1.0 / (1.0 + k * k * a * a / 4.0);
    // The absolute value lets q be the decay constant under the barrier and the wave number above
    // it; the branches then differ in sinh against sin and in the sign within the bracket.
    const double q = std::sqrt(std::abs(v0 - e) * m / h2b2m);
    const double eta = q / k;
    if (e < v0) return 1.0 / (1.0 + std::pow((eta + 1 / eta) / 2, 2) * std::pow(std::sinh(q * a), 2));
    return 1.0 / (1.0 + std::pow((eta - 1 / eta) / 2, 2) * std::pow(std::sin(q * a), 2));
}

// 10 nm, a 5 nm barrier of 0.3 eV, 10 nm; the interface nodes hold half the step.
std::vector<double> barrier_chain() {
    std::vector<double> p(251, 0.0);
    // The half steps keep the barrier's area: 49 nodes of 0.3 and two of 0.15 sum to 15 eV
    // Angstrom, which is 0.3 eV times 50 Angstrom.
    for (int i = 100; i <= 150; ++i)
        p[static_cast<std::size_t>(i)] = i == 100 || i == 150 ? 0.15 : 0.3;
    return p;
}

} // namespace

TEST(CbrSelfEnergy, OneMode) {
    const double t = 0.7, dx = 2.0;
    struct sigma_case {
        cplx k;
        std::string boundary;
        cplx sigma;
    };
    const double kr = 0.3;
    // The cases are a propagating wave, the band edge k = 0 and a decaying wave, whose k = 0.4i
    // with dx = 2 gives exp(-0.8). Each "dir" value is the "neu" value less t.
    const std::vector<sigma_case> cases{
        {{kr, 0}, "neu", t * (1.0 - std::exp(cplx(0, kr * dx)))},
        {{kr, 0}, "dir", -t * std::exp(cplx(0, kr * dx))},
        {{0, 0}, "neu", {0, 0}},
        {{0, 0}, "dir", {-t, 0}},
        {{0, 0.4}, "neu", {t * (1 - std::exp(-0.8)), 0}},
        {{0, 0.4}, "dir", {-t * std::exp(-0.8), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boundary + " " + std::to_string(c.k.real()) + " " + std::to_string(c.k.imag()));
        const cplx s = core::get_sigma_from_kvec(c.k, dx, t, c.boundary);
        EXPECT_NEAR(std::abs(s - c.sigma), 0.0, 1e-14);
        const double gamma = core::get_gamma_from_selfenergy(s);
        // Gamma is -2 Im sigma. The real k gives 1.4 sin(0.6) = 0.79, while a decaying mode has a
        // real sigma and so no broadening.
        EXPECT_NEAR(gamma, c.k.imag() == 0 ? 2 * t * std::sin(c.k.real() * dx) : 0.0, 1e-14);
    }
    // The boundary names are case-sensitive: "Neu" is not taken for "neu" and stops the run.
    const auto r = run_captured([] { core::get_sigma_from_kvec({0.1, 0}, 1, 1, "Neu"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error Get_Sigma_from_kvec: BoundaryConditionC ill-defined.");
}

TEST_F(Chain, AssemblyPlacesEveryLeadModeAndReportsOnTheFirstPoint) {
    device(std::vector<double>(5, 0.0), 5);
    // Lead 1 without modes: lead 2's mode takes index 1.
    cm::lead(1).num_modes_used.fill(0);
    // The order stays 2 although one mode is left, so the checks also cover index 2, which no mode
    // fills and which must come out as zero.
    cc::dim_mat = 2;
    array2<cplx> k, sigma;
    k.allocate({2, 1});
    // The wave vectors are indexed by lead and mode, unlike sigma and gamma, which use the running
    // index over all modes.
    k(2, 1) = {0.2, 0};
    sigma.allocate({2, 2});
    array1<double> gamma;
    gamma.allocate({2});
    const auto quiet = run_captured([&] { core::getselfenergygetbroadening(1, k, false, sigma, gamma); });
    EXPECT_EQ(quiet.out, "");
    EXPECT_NEAR(gamma(1), 2 * t * std::sin(0.2), 1e-12);
    EXPECT_EQ(gamma(2), 0.0);
    EXPECT_EQ(sigma(2, 2), cplx(0, 0));
    const auto loud = run_captured([&] { core::getselfenergygetbroadening(1, k, true, sigma, gamma); });
    for (const char* line : {" Lead  2:   sg =  1", "          mass =    67.000000000000E-03 [m0]",
                             "            dx =   100.000000000000E-03 [nm]"})
        EXPECT_TRUE(test_support::has_line(loud.out, line)) << line << "\n" << loud.out;
    EXPECT_TRUE(contains(loud.out, "4t = ")) << loud.out;
}

TEST_F(Chain, BarrierTransmissionMatchesTheOpenChainAndTheClosedForm) {
    device(barrier_chain(), 251);
    double worst_form = 0, worst_chain = 0;
    // The energies lie below, at and above the barrier height; 0.3 takes the limit branch of
    // barrier().
    for (double e : {0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.6}) {
        SCOPED_TRACE(e);
        cplx sigma;
        const auto col = open_column(e, sigma);
        const double gamma = -2 * sigma.imag();
        // The transmission is Gamma_1 Gamma_2 |G(n, 1)|^2, and both leads have the same Gamma
        // here. With all 251 states in the expansion the CBR result has no truncation error, hence
        // the tight 1e-8.
        const double reference = gamma * gamma * std::norm(col.back());
        const double cbr = cbr_transmission(e);
        EXPECT_NEAR(cbr, reference, 1e-8);
        worst_chain = std::max(worst_chain, std::abs(cbr - reference));
        worst_form = std::max(worst_form, std::abs(cbr - barrier(e, 0.3, 50.0, 0.067)));
    }
    RecordProperty("largest_deviation_from_closed_form", testing::PrintToString(worst_form));
    RecordProperty("largest_deviation_from_open_chain", testing::PrintToString(worst_chain));
    // This bound is much wider than the one against the open chain because the closed form is for
    // the continuum, while the chain has a finite spacing of 1 Angstrom.
    EXPECT_LT(worst_form, 5.1e-4);
    EXPECT_NEAR(barrier(0.3, 0.3, 50.0, 0.067), 0.2327, 1e-4);
}

TEST_F(Chain, LdosOfEachLeadIsItsSpectralFunction) {
    device(barrier_chain(), 251);
    cc::calculatecbr_dos_l = true;
    const double e = 0.2;
    array2<double> tm, ldos;
    tm.allocate({2, 2});
    ldos.allocate({n, 2});
    std::vector<double> dos(2);
    core::core_work w;
    core::cbr_core(1, e, false, tm, &ldos, dos, w);
    cplx sigma;
    const auto col = open_column(e, sigma);
    const double gamma = -2 * sigma.imag();
    double sum = 0;
    for (int g = 1; g <= n; ++g) {
        // The part of the LDOS injected by lead 1 is the diagonal of G Gamma G^+ over 2 pi, here
        // with a single contact node.
        const double a = gamma * std::norm(col[static_cast<std::size_t>(g - 1)]) / (2 * pi);
        // The factor 1e10 turns the core's density per metre into one per Angstrom. The tolerance
        // is absolute where the LDOS is small and relative where it is large.
        EXPECT_NEAR(ldos(g, 1) / 1e10, a, 1e-8 * (1 + a)) << g;
        sum += a;
    }
    EXPECT_NEAR(dos[0], sum, 1e-8 * sum);
    // The barrier is symmetric: lead 2 injects the mirror image.
    for (int g = 1; g <= n; ++g)
        EXPECT_NEAR(ldos(g, 2), ldos(n + 1 - g, 1), 1e-6 * (1 + ldos(g, 1))) << g;
}

TEST_F(Chain, NoStatesGiveNoTransmissionAndAnEigenvalueStops) {
    // With no states the sum for the Green's function is empty, so the result is exactly 0 and not
    // merely small.
    device(std::vector<double>(20, 0.0), 0);
    EXPECT_EQ(cbr_transmission(0.1), 0.0);

    device(std::vector<double>(20, 0.0), 20);
    const double eps = cm::main_eigenvaluesm(3, 1);
    // One floating-point step above the eigenvalue must still run: the stop is for an energy
    // difference of exactly zero, not for a small one.
    const auto near = run_captured([&] { cbr_transmission(std::nextafter(eps, 1.0)); });
    EXPECT_FALSE(near.stopped()) << near.out;
    const auto r = run_captured([&] { cbr_transmission(eps); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error Get_G0_reducedM:")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -1), " Division by zero. Change energy grid.") << r.out;
}

TEST_F(Chain, ReflectionFormOfUncoupledLeads) {
    device(std::vector<double>(5, 0.0), 5);
    array2<cplx> gr;
    gr.allocate({2, 2});
    gr(1, 1) = {0.3, -0.8};
    gr(2, 2) = {-0.1, -0.2};
    array1<double> gamma;
    gamma.allocate({2});
    gamma(1) = 0.9;
    gamma(2) = 0.4;
    array2<double> tm;
    tm.allocate({2, 2});
    core::get_transmisson_from_gr(1, gr, gamma, 1, tm);
    // For lead 1, 1 - 0.9i (0.3 - 0.8i) = 0.28 - 0.27i, whose squared modulus is 0.1513; lead 2
    // gives 0.848 in the same way.
    EXPECT_NEAR(tm(1, 1), std::norm(1.0 - cplx(0, 0.9) * gr(1, 1)), 1e-14);
    EXPECT_NEAR(tm(2, 2), std::norm(1.0 - cplx(0, 0.4) * gr(2, 2)), 1e-14);
    EXPECT_EQ(tm(1, 2), 0.0);
    EXPECT_EQ(tm(2, 1), 0.0);
    // With no broadening every mode is reflected whole and nothing passes.
    gamma.fill(0.0);
    // The coupling is made nonzero so that the vanishing transmission can come from gamma alone.
    gr(1, 2) = gr(2, 1) = {0.5, 0.5};
    core::get_transmisson_from_gr(1, gr, gamma, 1, tm);
    EXPECT_EQ(tm(1, 1), 1.0);
    EXPECT_EQ(tm(1, 2), 0.0);
}

TEST_F(Chain, SingularAndIllDefinedInversionsStop) {
    device(std::vector<double>(5, 0.0), 5);
    array2<cplx> a, inv;
    // All four elements are 1, so elimination leaves a second pivot of exactly 0 and the
    // factorisation is certain to fail.
    a.allocate({2, 2}, cplx(1, 0));
    int failed = 0;
    const auto r = run_captured([&] { core::getinverseofmatrix(2, a, inv, failed); });
    // The inversion itself prints the error and sets the flag but returns; it is
    // setupreducedandinvertmatrix below that turns a failure into a stop.
    EXPECT_FALSE(r.stopped());
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(contains(r.out, "Error GetInverseOfMatrix (ZGESV): INFO =")) << r.out;

    // I - x y = 0 for x = y = I.
    array2<cplx> x = cm::identitymatrixm;
    const auto singular = run_captured([&] { core::setupreducedandinvertmatrix('A', 2, x, x, inv); });
    EXPECT_EQ(singular.status, 1);
    EXPECT_EQ(singular.message, "Error SetupReducedAndInvertMatrix: Inversion of matrix failed.");
    const auto wrong = run_captured([&] { core::setupreducedandinvertmatrix('C', 2, x, x, inv); });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.message, "Error SetupReducedAndInvertMatrix: AorB_C ill-defined.");
}
