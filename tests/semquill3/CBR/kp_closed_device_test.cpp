// The closed k.p device: the Hamiltonian rebuilt from its eigenpairs differs
// between "neu" and "dir" exactly by the diagonal blocks of the leads'
// boundary matrices at their contact points, the contact projections, the
// save file read back in a second run, and the stops.
#include "CBR/cbr_data.hpp"
#include "CBR/kp/closed_device_kp.hpp"
#include "CBR/kp/device_setup_routines_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/lead_states_kp.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace kc = sq3::cbr_kp::constants;
namespace km = sq3::cbr_kp::matrices;
namespace lk = sq3::cbr_kp::leads_kp;
namespace cb = sq3::cbr_kp::complex_bandstructure;
namespace dev = sq3::cbr_kp::device_setup_routines_kp;
namespace method = sq3::cbr_kp::cbr_method;
using cplx = std::complex<double>;
using sq3::array1;
using sq3::array2;
using test_support::contains;
using test_support::run_captured;

namespace {

// Solves a 5 x 5 grid with four bands per point, a 100 x 100 Hermitian problem small enough for a
// dense solver, and compares the stored eigenpairs with what the leads, a save file or a second
// solver give. The fixture sets the global k.p state, builds two leads and their boundary
// matrices, and each test then calls diagonalize_h0_2d, which leaves its results in the module
// arrays the tests read. Row (g - 1) * 4 + b holds band b at grid point g, so point 21 takes rows
// 81 to 84.
constexpr int nx = 5, ny = 5, dim = 4 * nx * ny;

class KpClosedDevice : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    array2<double> pot{{nx, ny}};

    // The steps depend on each other: the band count and grid come before the coefficient
    // matrices, and setup_leads creates the lead tables that the complex band structure then
    // fills. The boundary matrices read by the Neumann test come from this last step, computed at
    // energy 0.
    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
        sq3::mod_physical_constants::electron_mass = 9.1093837015e-31;
        sq3::module_common_masks::domain_dimension = 2;
        sq3::control_numeric::schroedingerkpevsolv2d = "lapack";
        kc::num_bands = 4;
        kc::nx = nx;
        kc::ny = ny;
        kc::delta_x = kc::delta_y = 5.0;
        kc::max_num_ev = 30;
        kc::boundary_conditionsc = "neu";
        cm::devicegridpoints = nx * ny;
        cc::cbr_chargec = "hl";
        km::allocate_coefficient_matrices(4);
        km::setup_matrices_4band_100_011(0.0, 6.98, 2.06, 2.93);
        array1<double> v({nx * ny});
        dev::setup_potential("ZeroPotential", nx, ny, 0.5, 0.5, v, pot);
        // Overwrites just the device potential, with values from 0.01 at (1, 1) to 0.25 at (5, 5).
        // The leads are still built from v, which "ZeroPotential" has set to zero, so device and
        // lead potentials differ here on purpose of the set-up order.
        for (int ix = 1; ix <= nx; ++ix)
            for (int iy = 1; iy <= ny; ++iy)
                pot(ix, iy) = 0.01 * ix * iy;
        cc::num_leads = 2;
        lk::low_contact_edge.allocate({2, 3});
        int pairs = 0;
        dev::setup_leads(nx, ny, dim, 0.5, 0.5, v, pairs);
        int failed = 0;
        cb::get_complex_bandstructure2d(0.0, 0.001, 0, failed);
        // Holds all 100 eigenvalues, although max_num_ev keeps just 30 states for the contact
        // projections.
        cm::main_eigenvaluesm.allocate({dim, 1});
    }

    // H = V diag(e) V^H from the stored eigenpairs.
    array2<cplx> rebuilt() const {
        // Sums e_a v_a v_a^H over the full spectrum. The result does not depend on the phase of an
        // eigenvector or on the basis chosen inside a degenerate level, so two separate solves can
        // be compared entry by entry, which their raw eigenvectors would not allow. Leaving out
        // any state with a nonzero eigenvalue would change the matrix.
        array2<cplx> h({dim, dim});
        for (int a = 1; a <= dim; ++a) {
            const double e = cm::main_eigenvaluesm(a, 1);
            for (int j = 1; j <= dim; ++j) {
                const cplx vj = std::conj(cm::main_eigenvectors_cm(j, a, 1)) * e;
                for (int i = 1; i <= dim; ++i)
                    h(i, j) += cm::main_eigenvectors_cm(i, a, 1) * vj;
            }
        }
        return h;
    }
};

} // namespace

// Solves the same potential with "dir" and then "neu" and subtracts the rebuilt matrices, so that
// the kinetic and potential terms common to both cancel and the boundary term remains.
TEST_F(KpClosedDevice, NeumannAddsTheDiagonalBoundaryBlocksAtTheContacts) {
    kc::boundary_conditionsc = "dir";
    auto r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "NumberOfConvergedEvals = "));
    // Equality is allowed because degenerate states share an eigenvalue.
    for (int a = 2; a <= dim; ++a)
        EXPECT_LE(cm::main_eigenvaluesm(a - 1, 1), cm::main_eigenvaluesm(a, 1));
    const auto hard = rebuilt();
    kc::boundary_conditionsc = "neu";
    r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); }); // a second call replaces the states
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto soft = rebuilt();
    // Expected difference: lead 1 at grid points 1 .. 5, lead 2 at 21 .. 25.
    array2<cplx> expected({dim, dim});
    for (int l = 1; l <= 2; ++l)
        for (int k = 1; k <= ny; ++k) {
            // Copies the 4 x 4 band block of each contact point from lead numbering to device
            // numbering. For lead 2 and k = 1, g is 21, so rows 1 to 4 of bm land in rows 81 to
            // 84. Blocks of bm that couple two different contact points are left out of the
            // expectation.
            const int g = cm::lead(l).contact_to_gridv()(k);
            const auto& bm = lk::lead_data[static_cast<std::size_t>(l - 1)].boundary_matrixm;
            for (int b = 1; b <= 4; ++b)
                for (int bp = 1; bp <= 4; ++bp)
                    expected((g - 1) * 4 + b, (g - 1) * 4 + bp) = bm((k - 1) * 4 + b, (k - 1) * 4 + bp);
        }
    double worst = 0, scale = 0;
    for (int j = 1; j <= dim; ++j)
        for (int i = 1; i <= dim; ++i) {
            // Scans the whole matrix, so a change away from the contacts counts as an error just
            // like a wrong contact block.
            worst = std::max(worst, std::abs(soft(i, j) - hard(i, j) - expected(i, j)));
            scale = std::max(scale, std::abs(expected(i, j)));
        }
    // Without this lower bound, boundary matrices of zero would let the comparison pass with
    // nothing added. The next limit is relative: with dim = 100 it is 1e-9 of the largest expected
    // entry.
    EXPECT_GT(scale, 0.01);
    EXPECT_LT(worst, 1e-11 * scale * dim);

    // Projections: lead 2's first contact point (grid 21) starts at row t_1 + 1 = 21.
    for (int a = 1; a <= kc::max_num_ev; ++a)
        for (int b = 1; b <= 4; ++b) {
            // The contact space stacks the leads, so the 4 * 5 = 20 rows of lead 1 come before
            // lead 2. Exact equality requires plain copies of the eigenvector entries;
            // contact_eigenvectorsm holds the same numbers with the state index first.
            EXPECT_EQ(km::psim(20 + b, a), cm::main_eigenvectors_cm(80 + b, a, 1));
            EXPECT_EQ(lk::lead_data[1].contact_eigenvectorsm(a, b), cm::main_eigenvectors_cm(80 + b, a, 1));
        }
    EXPECT_EQ(km::densitymatrixm.extent(1), kc::max_num_ev);
}

TEST_F(KpClosedDevice, SavedStatesAreReadBackInALaterRun) {
    sq3::control_output::kp_vb_max_ev_out = 2;
    ASSERT_FALSE(run_captured([&] { method::diagonalize_h0_2d(dim, pot); }).stopped());
    EXPECT_TRUE(std::filesystem::exists(work.dir / "save_2D_kp.raw"));
    EXPECT_TRUE(std::filesystem::exists(work.dir / "psi_squared_kp_ev002.fld"));
    const std::vector<double> e(cm::main_eigenvaluesm.begin(), cm::main_eigenvaluesm.end());
    const std::vector<cplx> psi(km::psim.begin(), km::psim.end());
    // Clears the results and one output file, so the values and the file found after the second
    // call must come from that call.
    cm::main_eigenvaluesm.fill(0.0);
    km::psim.fill(cplx{});
    std::filesystem::remove(work.dir / "psi_squared_kp_ev002.fld");

    cc::read_in_cbr_statesl = true;
    const auto r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // The convergence line belongs to the eigensolver, so its absence shows that the states were
    // read and not solved again.
    EXPECT_FALSE(contains(r.out, "NumberOfConvergedEvals"));
    EXPECT_TRUE(contains(r.out, " number of eigenstates used in CBR =      30"));
    EXPECT_TRUE(std::filesystem::exists(work.dir / "psi_squared_kp_ev002.fld"));
    // Compared bit for bit, over all 100 eigenvalues and the projections of the 30 kept states:
    // the save file must not round.
    EXPECT_EQ(std::vector<double>(cm::main_eigenvaluesm.begin(), cm::main_eigenvaluesm.end()), e);
    EXPECT_EQ(std::vector<cplx>(km::psim.begin(), km::psim.end()), psi);

    // In read mode a missing save file ends the run with status 1; there is no fallback to a fresh
    // solve.
    std::filesystem::remove(work.dir / "save_2D_kp.raw");
    const auto missing = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.out, "unable to open file: save_2D_kp.raw")) << missing.out;
}

TEST_F(KpClosedDevice, UnknownBoundaryOrSolverStops) {
    kc::boundary_conditionsc = "per";
    auto r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "wrong parameter boundary_conditionsC: must be either 'neu', or 'dir'");
    // Restores a valid boundary condition first, so the second stop can only be due to the solver
    // name.
    kc::boundary_conditionsc = "neu";
    sq3::control_numeric::schroedingerkpevsolv2d = "arpack";
    r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "arpack not tested yet for k.p CBR."));
}

TEST_F(KpClosedDevice, FeastFindsTheDenseEigenvaluesOfItsWindow) {
    ASSERT_FALSE(run_captured([&] { method::diagonalize_h0_2d(dim, pot); }).stopped());
    // The dense run above supplies the reference: its eigenvalues are ascending, so those picked
    // from the closed window 0 to 0.8 stay in order and can be matched with the FEAST results by
    // position.
    cc::e_min = 0.0;
    cc::e_max = 0.8;
    std::vector<double> inside;
    for (int a = 1; a <= dim; ++a)
        if (cm::main_eigenvaluesm(a, 1) >= cc::e_min && cm::main_eigenvaluesm(a, 1) <= cc::e_max)
            inside.push_back(cm::main_eigenvaluesm(a, 1));
    ASSERT_GE(inside.size(), 4U);
    // The count must stay below max_num_ev = 30, so the window's states do not fill the space kept
    // for them.
    ASSERT_LT(static_cast<int>(inside.size()), kc::max_num_ev);
    sq3::control_numeric::schroedingerkpevsolv2d = "FEASTd";
    const auto r = run_captured([&] { method::diagonalize_h0_2d(dim, pot); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "NumberOfConvergedEvals =           " + std::to_string(inside.size())))
        << r.out;
    for (std::size_t a = 0; a < inside.size(); ++a)
        EXPECT_NEAR(cm::main_eigenvaluesm(static_cast<int>(a) + 1, 1), inside[a], 1e-9);
    // The dense run had filled all 100 entries, so a zero right after the last state found shows
    // that its old value is gone.
    EXPECT_EQ(cm::main_eigenvaluesm(static_cast<int>(inside.size()) + 1, 1), 0.0);
}
