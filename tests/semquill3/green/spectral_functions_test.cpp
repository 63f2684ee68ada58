// The spectral functions of the retarded Green's function: the value of one
// element, the spectrum at the total energy ne - 1, the integral over the
// in-plane energy and the two energy lines.
#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/spectral_functions.hpp"
#include "numerical_library/matrix_view.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <limits>

namespace sg = sq3::subroutines;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
using complex8 = std::complex<double>;
using test_support::has_line;
using test_support::run_captured;

namespace {

// Two grid points, in-plane energies 0, 0.1, 0.3 eV, total energies 0.1,
// 0.2, 0.5 eV; A(z, j, i) = -2 Im G^R(z, z, j, i) = z + 10 j + 100 i.
class Spectral : public ::testing::Test {
  protected:
    // Starts from a full reset, then sets the grid sizes to match the extents of the arrays
    // allocated below. The ASSERT_TRUE calls end the set-up before any element of an array that
    // failed to allocate is written.
    void SetUp() override {
        sq3::run_state::reset_all();
        nc::nz = 2;
        nc::nez = 3;
        nc::ne = 3;
        ASSERT_TRUE(gv::greenrt4.allocate({2, 2, 3, 3}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({3}));
        ASSERT_TRUE(gv::e_mappingv.allocate({3}));
        gv::ez_mappingv(1) = 0.0;
        gv::ez_mappingv(2) = 0.1;
        gv::ez_mappingv(3) = 0.3;
        gv::e_mappingv(1) = 0.1;
        gv::e_mappingv(2) = 0.2;
        gv::e_mappingv(3) = 0.5;
        // Only elements with equal grid indices are filled. The imaginary part is -A/2, so -2 Im
        // gives A back: z = 2, j = 3, i = 1 stores -66 and must yield 132. The real part is
        // nonzero, so a result that mixed it in would differ.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int z = 1; z <= 2; ++z)
                    gv::greenrt4(z, z, j, i) = complex8(0.7 * z, -0.5 * a(z, j, i));
        gv::greenrt4(1, 2, 1, 2) = complex8(0.0, -1e3); // off the diagonal: never read
    }
    void TearDown() override { sq3::run_state::reset_all(); }
    // Each index has its own decimal digit, so a(2, 1, 3) = 312 and any swapped or shifted index
    // gives a different number.
    static double a(int z, int j, int i) { return z + 10.0 * j + 100.0 * i; }
};

} // namespace

TEST(SpectralValue, FiniteAndUndefinedElements) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // -2 * (-0.25) = 0.5 is exact in binary, hence the comparison without a tolerance.
    const complex8 g = sg::getspectral(complex8(3.0, -0.25));
    EXPECT_EQ(g.real(), 0.5);
    EXPECT_EQ(g.imag(), 0.0);
    // The imaginary part is finite here; a non-finite real part alone must make both parts of the
    // result NaN. NaN never equals itself, so isnan is used instead of EXPECT_EQ.
    for (const complex8 bad : {complex8(inf, 1.0), complex8(nan, 1.0)}) {
        const complex8 s = sg::getspectral(bad);
        EXPECT_TRUE(std::isnan(s.real()) && std::isnan(s.imag()));
    }
    const complex8 in[] = {complex8(1.0, 2.0), complex8(0.0, -1.0), complex8(9.0, 9.0)};
    complex8 out[3] = {complex8(7.0, 7.0), complex8(7.0, 7.0), complex8(7.0, 7.0)};
    sg::getspectralv(2, in, out);
    EXPECT_EQ(out[0], complex8(-4.0, 0.0));
    EXPECT_EQ(out[1], complex8(2.0, 0.0));
    EXPECT_EQ(out[2], complex8(7.0, 7.0)); // beyond n: untouched
}

TEST_F(Spectral, SpectrumAtTheLastButOneTotalEnergy) {
    // One row more than nz: the extra row is left alone.
    sq3::matrix<double> m(3, 3, -1.0);
    // With ne = 3 the total energy index is 2, so row z and column j hold A(z, j, 2), for example
    // 211 in the first element.
    sg::get_spectrum(sq3::matrix_view<double>(&m(1, 1), 3, 3));
    for (int z = 1; z <= 2; ++z)
        for (int j = 1; j <= 3; ++j)
            EXPECT_DOUBLE_EQ(m(z, j), a(z, j, 2)) << z << " " << j;
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(m(3, j), -1.0);
    // Four columns against nez = 3 must stop the call, with both numbers printed.
    sq3::matrix<double> wide(2, 4);
    const auto r = run_captured([&] { sg::get_spectrum(sq3::matrix_view<double>(&wide(1, 1), 2, 4)); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(has_line(r.out, " Error Get_Spectrum: SIZE(spectrumM(1,:)) /= NEz")) << r.out;
    EXPECT_TRUE(has_line(r.out, " SIZE(spectrumM(1,:)) =            4")) << r.out;
    EXPECT_TRUE(has_line(r.out, " NEz                  =            3")) << r.out;
}

TEST_F(Spectral, InPlaneIntegralOverIntervalsBelowTheTotalEnergy) {
    // The start value 5 would show up in the sums if the integral were added to the matrix instead
    // of replacing its content.
    sq3::matrix<double> ldos(2, 3, 5.0);
    sg::get_spectrum2(sq3::matrix_view<double>(&ldos(1, 1), 2, 3));
    for (int z = 1; z <= 2; ++z) {
        // One trapezoid over 0 to 0.1 eV: for z = 1 it is 0.05 * (111 + 121) = 11.6.
        const double first = 0.1 * 0.5 * (a(z, 1, 1) + a(z, 2, 1));
        // E = 0.1 equals Ez(2): the interval starting there stays out.
        EXPECT_NEAR(ldos(z, 1), first, 1e-13);
        for (int i = 2; i <= 3; ++i) {
            // An interval counts in full once its lower end is below E. For E = 0.2 the one from
            // 0.1 to 0.3 is not cut at 0.2, so z = 1 gives 21.6 + 45.2 = 66.8.
            const double both = 0.1 * 0.5 * (a(z, 1, i) + a(z, 2, i)) + 0.2 * 0.5 * (a(z, 2, i) + a(z, 3, i));
            EXPECT_NEAR(ldos(z, i), both, 1e-13) << z << " " << i;
        }
    }
    // One in-plane point: no interval at all.
    nc::nez = 1;
    // The matrix still holds the integrals from above, so the zeros show that it is cleared even
    // without an interval.
    sg::get_spectrum2(sq3::matrix_view<double>(&ldos(1, 1), 2, 3));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ldos(1, i), 0.0);
}

TEST_F(Spectral, EnergyLinesByKind) {
    sq3::matrix<complex8> m(2, 3);
    // Trailing blanks in the kind are accepted. The columns run over the total energy at the first
    // in-plane point, so m(2, 3) is 312.
    sg::get_spectralmatrix("E_M  ", sq3::matrix_view<complex8>(&m(1, 1), 2, 3));
    EXPECT_EQ(m(2, 3), complex8(a(2, 1, 3), 0.0));
    // Here the columns run over the in-plane energy at total energy index ne - 1 = 2, so m(1, 3)
    // is 231.
    sg::get_spectralmatrix("E_zM", sq3::matrix_view<complex8>(&m(1, 1), 2, 3));
    EXPECT_EQ(m(1, 3), complex8(a(1, 3, 2), 0.0));
    // The kind is case-sensitive: the lower-case spelling stops the call.
    const auto r =
        run_captured([&] { sg::get_spectralmatrix("e_m ", sq3::matrix_view<complex8>(&m(1, 1), 2, 3)); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(has_line(r.out, " Error Get_SpectralMatrix: kindC ill-defined. kindC = e_m")) << r.out;
}
