// Transmission of the flat 11 x 11 four-band device between its two leads:
// a uniform wire passes every open channel, so T_12 equals the number of
// forward propagating lead states at each energy (Landauer). Also the checks
// of the number of states, an energy without open channels, the density
// update and its cutoff, and an energy on an eigenvalue.
#include "CBR/cbr_data.hpp"
#include "CBR/kp/closed_device_kp.hpp"
#include "CBR/kp/device_setup_routines_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/lead_states_kp.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "CBR/kp/transmission_kp.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <fstream>
#include <string>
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

// Compares the transmission of a closed-device expansion with the channel count of its leads, then
// probes the limits of that calculation. SetUp builds the device and leads and diagonalises the
// closed Hamiltonian once, and those eigenvalues serve every energy of a test. For each energy the
// lead states must be computed first, because cbr_transmission2d works with what the preceding
// call left in the shared lead data. The density matrix is shared state too, and it collects
// contributions over successive energies. The matrix size dim is 4 bands times 121 points = 484.
constexpr int nx = 11, dim = 4 * nx * nx;

// A file that does not exist counts as 0 lines, since the loop never starts on a stream that
// failed to open.
int lines_in(const std::string& name) {
    std::ifstream f(name);
    int n = 0;
    for (std::string l; std::getline(f, l);)
        ++n;
    return n;
}

class KpTransmission : public ::testing::Test {
  protected:
    cbr_test::scratch work;

    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
        sq3::mod_physical_constants::electron_mass = 9.1093837015e-31;
        sq3::module_common_masks::domain_dimension = 2;
        sq3::control_numeric::schroedingerkpevsolv2d = "lapack";
        kc::num_bands = 4;
        kc::nx = kc::ny = nx;
        kc::delta_x = kc::delta_y = 5.0;
        // Keeps all 484 eigenstates, the largest number the transmission routine accepts.
        kc::max_num_ev = dim;
        kc::boundary_conditionsc = "neu";
        // Of the energies in the uniform wire test, 0.030 to 0.131 lie below this level and 0.170
        // lies above it.
        kc::fermi_level = 0.15;
        kc::density_energy_cutoff = 0.1;
        kc::calculatedensityl = true;
        cm::devicegridpoints = nx * nx;
        cc::cbr_chargec = "hl";
        km::allocate_coefficient_matrices(4);
        km::setup_matrices_4band_100_011(0.0, 6.98, 2.06, 2.93);
        array1<double> v({nx * nx});
        array2<double> pot({nx, nx});
        dev::setup_potential("ZeroPotential", nx, nx, 0.5, 0.5, v, pot);
        cc::num_leads = 2;
        lk::low_contact_edge.allocate({2, 3});
        int pairs = 0;
        dev::setup_leads(nx, nx, dim, 0.5, 0.5, v, pairs);
        int failed = 0;
        cb::get_complex_bandstructure2d(0.0, 0.001, 0, failed);
        // Allocated before the diagonalisation; a later test reads the first eigenvalue from here.
        // A fatal failure in SetUp keeps the test body from running on a device without
        // eigenstates.
        cm::main_eigenvaluesm.allocate({dim, 1});
        ASSERT_FALSE(run_captured([&] { method::diagonalize_h0_2d(dim, pot); }).stopped());
    }

    // Transmission at energy e after the leads' states there.
    double at(double e, double& dos, std::string* out = nullptr) {
        int failed = 0;
        cb::get_complex_bandstructure2d(e, 0.001, 1, failed);
        EXPECT_EQ(failed, 0);
        // Two leads form a single pair, so one entry is enough. The -7.0 cannot be mistaken for a
        // channel count if the call leaves it unwritten.
        std::vector<double> t(1, -7.0);
        const auto r = run_captured([&] { method::cbr_transmission2d(e, 0.001, dim, t, dos); });
        EXPECT_FALSE(r.stopped()) << r.out;
        if (out) *out = r.out;
        return t[0];
    }
};

} // namespace

TEST_F(KpTransmission, UniformWirePassesEveryOpenChannel) {
    struct row {
        double e;
        int channels;
    };
    for (const row& r : {row{0.030, 2}, row{0.059, 6}, row{0.100, 4}, row{0.131, 6}, row{0.170, 8}}) {
        double dos = 0;
        const double t = at(r.e, dos);
        EXPECT_EQ(lk::lead_data[0].num_statesv[0], r.channels);
        EXPECT_NEAR(t, r.channels, 1e-5) << r.e;
        EXPECT_GT(dos, 0.0);
    }
    EXPECT_EQ(lines_in("transmission_kp.dat"), 5);
    // The density matrix collected below the Fermi level is Hermitian.
    double worst = 0, top = 0;
    for (int b = 1; b <= dim; ++b)
        for (int a = 1; a <= dim; ++a) {
            // The diagonal is included: for a == b the difference is twice the imaginary part, so
            // the diagonal must be real.
            worst = std::max(worst, std::abs(km::densitymatrixm(a, b) - std::conj(km::densitymatrixm(b, a))));
            top = std::max(top, std::abs(km::densitymatrixm(a, b)));
        }
    // Makes sure that something was collected, so that the relative bound below has a scale.
    EXPECT_GT(top, 0.0);
    EXPECT_LT(worst, 1e-10 * top);
}

TEST_F(KpTransmission, ClosedChannelsStateCountsAndDensityControls) {
    // Below the first subband: nothing computed, nothing written.
    double dos = -1;
    int failed = 0;
    cb::get_complex_bandstructure2d(0.01, 0.001, 1, failed);
    std::vector<double> t(1, -7.0);
    auto r = run_captured([&] { method::cbr_transmission2d(0.01, 0.001, dim, t, dos); });
    EXPECT_FALSE(r.stopped());
    // The untouched -7.0 shows that no transmission was stored, whereas dos is reset from -1 to 0
    // even without open channels.
    EXPECT_EQ(t[0], -7.0);
    EXPECT_EQ(dos, 0.0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines_in("transmission_kp.dat"), 0);

    // At 0.03 two channels are open, so the quiet return seen above cannot hide the checks on the
    // number of states.
    cb::get_complex_bandstructure2d(0.03, 0.001, 1, failed);
    struct row {
        int nev;
        const char* message;
    };
    for (const row& c : {row{dim + 1, "Error CBR_transmission2D: Max_num_ev must be <= Ntot"},
                         row{0, "Error CBR_transmission2D: Max_num_ev must be > 0 "}}) {
        kc::max_num_ev = c.nev;
        r = run_captured([&] { method::cbr_transmission2d(0.03, 0.001, dim, t, dos); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.message);
    }
    // The setting is global and the calls below need the full set of states again.
    kc::max_num_ev = dim;

    // At the Fermi level nothing is added; a wide cutoff takes every pair.
    std::string out;
    // Energy and Fermi level are equal here, which tests the boundary itself. The matrix is still
    // entirely zero because no earlier call in this test added to it.
    kc::fermi_level = 0.03;
    at(0.03, dos, &out);
    EXPECT_FALSE(contains(out, "fraction of states used"));
    for (const cplx& v : km::densitymatrixm)
        ASSERT_EQ(v, cplx{});
    kc::fermi_level = 0.15;
    // The cutoff from SetUp is 0.1; 1e4 is wide enough for the reported fraction to reach 100 %.
    kc::density_energy_cutoff = 1e4;
    at(0.03, dos, &out);
    EXPECT_TRUE(contains(out, " fraction of states used in density matrix:      100.000000000 %")) << out;
    EXPECT_TRUE(contains(out, "transmission T_ij(E) = "));

    // An energy on an eigenvalue of the closed device stops the run.
    const double e1 = cm::main_eigenvaluesm(1, 1);
    r = run_captured([&] { method::cbr_transmission2d(e1, 0.001, dim, t, dos); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Division by zero. Change energy grid."));
}
