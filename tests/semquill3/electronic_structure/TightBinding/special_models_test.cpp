// The functions of the special models that their flow-scheme runs do not
// show one by one: the imaginary error function and the confinement weights
// of the Raman model and the Franck-Condon overlaps of the exciton model,
// against closed forms.
#include "electronic_structure/TightBinding/tight_binding/frenkel.hpp"
#include "electronic_structure/TightBinding/tight_binding/raman.hpp"
#include "electronic_structure/TightBinding/tight_binding/reflectivity.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/mod_solar.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using namespace sq3::mod_raman;

TEST(RamanModel, ImaginaryErrorFunction) {
    // erfi(x) = 2/sqrt(pi) * integral_0^x exp(t^2) dt, reference values from its
    // series summed to 80 terms in extended precision.
    struct point {
        double x, value;
    };
    for (const point p : {point{0.0, 0.0}, point{0.5, 0.6149520946965109}, point{1.0, 1.6504257587975424},
                          point{2.0, 18.564802414575553}, point{-1.0, -1.6504257587975424}})
        EXPECT_NEAR(erfi(p.x), p.value, 1e-13 * std::max(1.0, std::abs(p.value))) << p.x;
}

TEST(RamanModel, ConfinementWeights) {
    const double l = 100e-9, a0 = 0.543e-9, r = l / a0, q = 0.05;
    const double gauss = std::exp(-q * q * r * r / (16.0 * M_PI * M_PI));
    EXPECT_NEAR(c_squared(q, a0, l, "sphere              "), gauss, 1e-15);
    const double x = q * r / (4.0 * std::sqrt(2.0 * M_PI));
    EXPECT_NEAR(c_squared(q, a0, l, "thin_film"), gauss * (1.0 + erfi(x) * erfi(x)), 1e-12);
    EXPECT_DOUBLE_EQ(c_squared(0.0, a0, l, "thin_film"), 1.0);
    EXPECT_DOUBLE_EQ(phonondispersioncurve(1.0, 1.714e9, 1.0e9, false), std::sqrt(1.714e9));
}

TEST(FrenkelModel, FranckCondonOverlaps) {
    // F(n, 0) = exp(-s/2) s^(n/2) (-1)^n / sqrt(n!): a Poisson weight in each
    // square, so that the squares over all n add up to 1 (to 1e-10 by n = 12).
    for (double s : {0.88, 0.35, 0.0173863679}) {
        const auto f = sq3::frenkel::fc(s);
        EXPECT_NEAR(f[0][0], std::exp(-s / 2.0), 1e-15);
        double norm = 0.0, factorial = 1.0;
        for (int n = 0; n <= 12; ++n) {
            if (n > 0) factorial *= n;
            const double expected =
                std::exp(-s / 2.0) * std::pow(s, n / 2.0) * (n % 2 ? -1.0 : 1.0) / std::sqrt(factorial);
            EXPECT_NEAR(f[static_cast<std::size_t>(n)][0], expected, 1e-14) << s << " " << n;
            norm += f[static_cast<std::size_t>(n)][0] * f[static_cast<std::size_t>(n)][0];
        }
        EXPECT_NEAR(norm, 1.0, 1e-10) << s;
    }
    EXPECT_NEAR(sq3::frenkel::fc(0.88)[0][0], 0.644036, 1e-6);
    // The overlaps of two oscillators form an orthogonal matrix; the low rows
    // are orthonormal to 1e-6 within the truncated 13-level basis.
    const auto f = sq3::frenkel::fc(0.35);
    for (int a = 0; a <= 3; ++a)
        for (int b = 0; b <= 3; ++b) {
            double dot = 0.0;
            for (int m = 0; m <= 12; ++m)
                dot += f[static_cast<std::size_t>(a)][static_cast<std::size_t>(m)] *
                       f[static_cast<std::size_t>(b)][static_cast<std::size_t>(m)];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6) << a << " " << b;
        }
}

TEST(SolarCell, FillFactor) {
    EXPECT_NEAR(sq3::solar::getfillfactor(80.0, 0.5, 100.0, 0.6), 0.666667, 1e-6);
    struct zero_case {
        double i_sc, u_oc;
        std::string message;
    };
    for (const zero_case& c :
         {zero_case{0.0, 0.6, " I_ShortCircuit =   0.0000000000000000  = 0.  ==> Division by zero!!!"},
          zero_case{100.0, 0.0, "  V_OpenCircuit =   0.0000000000000000  = 0.  ==> Division by zero!!!"}}) {
        const auto r =
            test_support::run_captured([&] { return sq3::solar::getfillfactor(80.0, 0.5, c.i_sc, c.u_oc); });
        EXPECT_EQ(r.out, c.message + "\n");
    }
}

TEST(SolarCell, EnteringFluxAndQuantumEfficiency) {
    namespace ms = sq3::mod_solar;
    ms::reset();
    sq3::mod_physical_constants::electron_charge = 1.602176634e-19;
    ms::spectrumgridpoints = 2;
    ms::photonfluxv.allocate({2}, 2.0);
    ms::absorptioncoefficientm.allocate({2, 1}, 1e6);
    ms::reflectivitycoefficientm.allocate({2, 1}, 0.3);
    ms::transmissioncoefficientm.allocate({2, 1}, 0.1);
    // Nothing imported: the whole flux enters.
    EXPECT_DOUBLE_EQ(sq3::solar::getrealphotonfluxforlambdagrid(1, 2.0), 2.0);
    ms::importreflectivityspectruml = ms::importtransmissionspectruml = true;
    EXPECT_DOUBLE_EQ(sq3::solar::getrealphotonfluxforlambdagrid(1, 2.0), 1.2);
    // Each 1/alpha of depth divides the generation by e.
    const double g0 = sq3::solar::getgenerationrateforlambdagrid(1, 0.0);
    EXPECT_NEAR(sq3::solar::getgenerationrateforlambdagrid(1, 1e-6) / g0, std::exp(-1.0), 1e-14);
    std::vector<double> qe(2), qe_ev(2);
    sq3::solar::calculatequantumefficiency(std::vector<double>{2.0, 0.0}, std::vector<double>{4.0, 0.0},
                                           std::vector<double>{1e19, 5.0}, std::vector<double>{8e4, 5.0}, qe,
                                           qe_ev);
    EXPECT_NEAR(qe[0], 1.602176634e-19 * 1e19 / 2.0, 1e-15);
    EXPECT_DOUBLE_EQ(qe_ev[0], 2.0);
    EXPECT_EQ(qe[1], 0.0); // a zero flux gives 0
    EXPECT_EQ(qe_ev[1], 0.0);
    ms::reset();
    sq3::mod_physical_constants::reset();
}

// The look-ups at a wavelength take the first table entry at or above it:
// the solar flux the last one above them all, absorption and reflectivity
// 0 above their tables (reflectivity 0 unless imported).
TEST(SolarCell, LookUpsAtAWavelength) {
    namespace ms = sq3::mod_solar;
    namespace so = sq3::solar;
    ms::reset();
    sq3::mod_physical_constants::electron_charge = 1.602176634e-19;
    ms::spectrumwavelengthv.allocate({3}, 0.0);
    ms::photonfluxv.allocate({3}, 0.0);
    for (int k = 1; k <= 3; ++k) {
        ms::spectrumwavelengthv(k) = 400.0 + 100.0 * k; // 500, 600, 700 nm
        ms::photonfluxv(k) = 10.0 * k;
    }
    ms::absorptiongridpoints = ms::reflectivitygridpoints = 2;
    ms::absorptionwavelengthv.allocate({2}, 0.0);
    ms::absorptioncoefficientv.allocate({2}, 0.0);
    ms::reflectivitywavelengthv.allocate({2}, 0.0);
    ms::reflectivitycoefficientv.allocate({2}, 0.0);
    ms::absorptionwavelengthv(1) = ms::reflectivitywavelengthv(1) = 550.0;
    ms::absorptionwavelengthv(2) = ms::reflectivitywavelengthv(2) = 650.0;
    ms::absorptioncoefficientv(1) = 2e6;
    ms::absorptioncoefficientv(2) = 1e6;
    ms::reflectivitycoefficientv(1) = 0.3;
    ms::reflectivitycoefficientv(2) = 0.2;

    struct row {
        double lambda, flux, alpha, r_imported;
    };
    for (const row& c : {row{450.0, 10.0, 2e6, 0.3}, row{500.0, 10.0, 2e6, 0.3}, row{600.0, 20.0, 1e6, 0.2},
                         row{660.0, 30.0, 0.0, 0.0}, row{900.0, 30.0, 0.0, 0.0}}) {
        SCOPED_TRACE(c.lambda);
        EXPECT_EQ(so::getphotonfluxforlambda(c.lambda), c.flux);
        EXPECT_EQ(so::getabsorptionforlambda(c.lambda), c.alpha);
        ms::importreflectivityspectruml = false;
        EXPECT_EQ(so::getreflectivityforlambda(c.lambda), 0.0);
        ms::importreflectivityspectruml = true;
        EXPECT_EQ(so::getreflectivityforlambda(c.lambda), c.r_imported);
        EXPECT_DOUBLE_EQ(so::getrealphotonfluxforlambda(c.lambda, 5.0), (1.0 - c.r_imported) * 5.0);
    }
    EXPECT_EQ(so::getphotonfluxforlambdagrid(2), 20.0);
    EXPECT_EQ(so::gettransmissionforlambda(), 0.0);
    EXPECT_DOUBLE_EQ(so::getrelevantphotonflux(2.0, 0.3, 0.1), 1.2);
    // At 600 nm: alpha 1e6 / m, entering flux 0.8 * 20, e-fold per micrometre.
    const double g0 = so::getgenerationrateforlambda(600.0, 0.0);
    EXPECT_NEAR(g0, 1e6 * 16.0 / 1.602176634e-19, 1e-9 * g0);
    EXPECT_NEAR(so::getgenerationrateforlambda(600.0, 1e-6) / g0, std::exp(-1.0), 1e-14);
    ms::reset();
    sq3::mod_physical_constants::reset();
}

} // namespace

// One interface from n = 1 into n = 1.5 (r = 0.2, t = sqrt(0.96), r^2 + t^2
// = 1) with the start amplitudes of the first layer, I = 1/t and R = r/t:
// without phases the amplitude that goes on is 1 and the reflected one 2 r;
// a half-wave phase (phi2 = pi, phi1 = 2 pi) turns the first into
// -(1 + r^2)/t^2, a quarter-wave phase of the entering wave alone (phi2 =
// pi/2, phi1 = 0) into -(r^2 + i)/t^2, and one of phi1 alone (phi1 = pi/2,
// phi2 = 0) into (1 - i r^2)/t^2 and the reflected one into r times that
// plus i r, which tells the sign of phi1 in both. The transmitted share is
// |I|^2 - |R|^2.
TEST(Reflectivity, LayerRecursionOfOneInterface) {
    namespace mr = sq3::mod_reflectivity;
    const double r = mr::getfresnelcoefficient(1.5, 1.0, "reflection");
    const double t = mr::getfresnelcoefficient(1.5, 1.0, "transmission");
    EXPECT_NEAR(r, 0.2, 1e-15);
    EXPECT_NEAR(t * t, 0.96, 1e-15);
    const std::complex<double> i_n = 1.0 / t, r_n = r / t;
    const double pi = 3.14159265358979323846;
    struct row {
        double phi1, phi2;
        std::complex<double> i_next, r_next;
    };
    for (const row& c :
         {row{0.0, 0.0, 1.0, 0.4}, row{2 * pi, pi, -1.04 / 0.96, 0.2 * (-1.04 / 0.96) + 0.2},
          row{0.0, pi / 2, -std::complex<double>(0.04, 1.0) / 0.96,
              0.2 * (-std::complex<double>(0.04, 1.0) / 0.96) + 0.2},
          row{pi / 2, 0.0, std::complex<double>(1.0, -0.04) / 0.96,
              0.2 * (std::complex<double>(1.0, -0.04) / 0.96) + std::complex<double>(0.0, 0.2)}}) {
        const auto i_next = mr::get_i_n_plus_1(i_n, r_n, c.phi1, c.phi2, t, r);
        const auto r_next = mr::get_r_n_plus_1(i_next, r_n, c.phi1, t, r);
        EXPECT_NEAR(std::abs(i_next - c.i_next), 0.0, 1e-14) << c.phi2 << " " << i_next;
        EXPECT_NEAR(std::abs(r_next - c.r_next), 0.0, 1e-14) << c.phi2 << " " << r_next;
    }
    // The step the recursion takes, through an interface whose coefficients differ in each direction:
    // the amplitude ones of n = 1 into n = 1.5, t+ = 2/2.5, r+ = -0.5/2.5 towards the bulk and
    // t- = 3/2.5, r- = 0.5/2.5 away from it (t+ t- - r+ r- = 1), from I = 1/t+ = 1.25 and R = r+/t+ =
    // -0.25. Without phases I' = (I - r- R)/t+ = 1.625 and R' = r+ I' + t- R = -0.625; with phi1 =
    // pi/2 the terms of R take the factor i: I' = (1.25 + 0.05 i)/0.8 and R' = r+ I' - 0.3 i. A
    // coefficient of the other direction in its place moves each value by 0.1 or more.
    const mr::interface_coefficients f{.tp = 0.8, .rp = -0.2, .tm = 1.2, .rm = 0.2};
    for (const row& c : {row{0.0, 0.0, 1.625, -0.625}, row{pi / 2, 0.0, std::complex<double>(1.5625, 0.0625),
                                                           std::complex<double>(-0.3125, -0.3125)}}) {
        const auto [i_next, r_next] = mr::next_layer_amplitudes(1.25, -0.25, c.phi1, c.phi2, f);
        EXPECT_NEAR(std::abs(i_next - c.i_next), 0.0, 1e-14) << c.phi1 << " " << i_next;
        EXPECT_NEAR(std::abs(r_next - c.r_next), 0.0, 1e-14) << c.phi1 << " " << r_next;
    }
    EXPECT_NEAR(mr::get_t_n_squared(1.0, 0.16), 0.84, 1e-15);
    EXPECT_EQ(mr::get_t_n_squared(0.25, 0.25), 0.0);
}
