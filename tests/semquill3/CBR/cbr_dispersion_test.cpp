// The wave vectors of the lead modes from the tight-binding dispersion, for
// the three inversions, at the band bottom, the middle and the top of the
// band and below it, and the rows of the wave-vector matrix.
#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_dispersion.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace ld = sq3::mod_leaddispersion;
using cplx = std::complex<double>;
using test_support::contains;
using test_support::run_captured;

namespace {

constexpr double dx = 2.5; // Angstrom
constexpr double mass = 0.067;
constexpr double pi = std::numbers::pi;

class LeadDispersion : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    double t0 = 0;

    void SetUp() override {
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        t0 = ld::get_t0(mass, dx);
        // Two leads of two modes (at 0.1 and 0.3 eV), five CBR equations.
        cc::num_leads = 2;
        cm::cbr_leadv.resize(2);
        for (auto& l : cm::cbr_leadv) {
            l.contact_spacing = dx * 1e-10;
            l.num_modes_used.allocate({3}, 2);
            l.effective_massv.allocate({5}, mass);
            l.mode_energiesm.allocate({2, 5}, 0.0);
            for (int c = 1; c <= 5; ++c) {
                l.mode_energiesm(1, c) = 0.1;
                l.mode_energiesm(2, c) = 0.3;
            }
        }
    }
};

} // namespace

TEST_F(LeadDispersion, HoppingEnergy) {
    EXPECT_DOUBLE_EQ(ld::get_t0(0.067, 2.5), 3.80998212 / (0.067 * 6.25));
}

TEST_F(LeadDispersion, InversionsAcrossTheBand) {
    const double arccosh2 = std::acosh(2.0);
    struct k_case {
        std::string mode;
        double e; // above the mode energy, in units of t0
        cplx k;   // times dx
        std::string line;
    };
    const std::vector<k_case> cases{{"arccos", 0, {0, 0}, ""},
                                    {"acosIN", 0, {0, 0}, ""},
                                    {"use_ln", 0, {0, 0}, ""},
                                    {"arccos", 2, {pi / 2, 0}, ""},
                                    {"acosIN", 2, {pi / 2, 0}, ""},
                                    {"use_ln", 2, {-pi / 2, 0}, ""},
                                    {"arccos", 4, {pi, 0}, ""},
                                    {"acosIN", 4, {0, 0}, " get_k_vec: arg1 < 0:"},
                                    // a = 2 below the band: evanescent, i arccosh(a).
                                    {"arccos", -2, {0, arccosh2}, ""},
                                    {"use_ln", -2, {0, arccosh2}, ""},
                                    {"acosIN", -2, {0, 0}, " get_k_vec: arg1 > 1:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " " + std::to_string(c.e));
        sq3::control_numeric::cbr_arccosc = c.mode;
        cplx k;
        const auto r = run_captured([&] { k = ld::get_k_vec(dx, t0, c.e * t0); });
        ASSERT_FALSE(r.stopped()) << r.message;
        EXPECT_NEAR(k.real() * dx, c.k.real(), 1e-12);
        EXPECT_NEAR(k.imag() * dx, c.k.imag(), 1e-12);
        if (c.line.empty()) {
            EXPECT_TRUE(r.out.empty()) << r.out;
        } else {
            EXPECT_TRUE(contains(r.out, c.line)) << r.out;
        }
    }
    sq3::control_numeric::cbr_arccosc = "cos";
    const auto bad = run_captured([&] { ld::get_k_vec(dx, t0, 0.0); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_EQ(bad.message, "Error get_k_vec: CBR_arccosC ill-defined.");
    // The complex arc cosine below -1: pi - i arccosh(|x|).
    EXPECT_NEAR(ld::arccos(-2.0).real(), pi, 1e-12);
    EXPECT_NEAR(ld::arccos(-2.0).imag(), -arccosh2, 1e-12);
}

TEST_F(LeadDispersion, RowsOfEveryLeadAndEquation) {
    sq3::control_numeric::cbr_arccosc = "arccos";
    // At 0.1 + 2 t0 mode 1 sits mid-band; row of 5 entries: 3 to 5 stay 0.
    std::vector<cplx> k(5, cplx(9, 9));
    ld::lead_dispersion(1, 2, 0.1 + 2 * t0, k);
    EXPECT_NEAR(k[0].real(), pi / (2 * dx), 1e-12);
    EXPECT_NEAR(k[1].real(), std::acos(1 - (2 * t0 - 0.2) / (2 * t0)) / dx, 1e-12);
    for (std::size_t m = 2; m < 5; ++m)
        EXPECT_EQ(k[m], cplx(0, 0));
    // Equation 5 (above the three entries of the mode count) reads the common count.
    sq3::farray<cplx, 2> kv({2, 4}, cplx(7, 7));
    ld::setup_k_vectors(5, 0.1, kv);
    for (int lead = 1; lead <= 2; ++lead) {
        EXPECT_EQ(kv(lead, 1), cplx(0, 0));
        EXPECT_GT(kv(lead, 2).imag(), 0.0); // mode 2 lies above: evanescent
        EXPECT_EQ(kv(lead, 3), cplx(0, 0));
    }
    // The double-gate device: 2.5 Angstrom and the hopping energy of each mode.
    sq3::device_constants_cbr_example::cbr_dgfet_l = true;
    sq3::leads::couplingm.allocate({2, 2}, 2 * t0);
    ld::lead_dispersion(2, 1, 0.1 + 4 * t0, k);
    EXPECT_NEAR(k[0].real(), pi / (2 * dx), 1e-12);
    sq3::device_constants_cbr_example::cbr_dgfet_l = false;
    // A row shorter than the modes stops.
    std::vector<cplx> one(1);
    EXPECT_TRUE(run_captured([&] { ld::lead_dispersion(1, 1, 0.2, one); }).stopped());
}
