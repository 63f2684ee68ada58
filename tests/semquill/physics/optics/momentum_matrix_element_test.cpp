// Momentum matrix elements between states on a line: the single-band element of particle-in-a-box states
// against its closed form with its grid-convergence order, the Kane element of the 8-band operator, the
// approximation modes, the norms and the local contributions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "../operator_fixture.hpp"
#include "physics/optics/momentum_matrix_element.hpp"

using namespace semquill;

namespace {

// A line of n points, h apart (boundary kinds 2), with one element of the given kind set up on it.
struct Line {
    Array<double> coords;
    std::unique_ptr<MomentumMatrixElement> element;
    int n;
    double h;

    Line(int n_, double h_, int nBand, int mode, const complex8 e[3], double mass = 1.0,
         std::array<double, 14> list = {})
        : n(n_), h(h_) {
        const int size[3] = {n, 1, 1}, kinds[3] = {2, 2, 2};
        const double step[3] = {h, h, h};
        op_test::uniformGrid(coords, 1, size, step, kinds);
        element = MomentumMatrixElement::create(nBand != 1);
        element->setup(1, size, nBand, coords);
        element->setMode(mode);
        const double k[3] = {0, 0, 0};
        element->setWaveVector(k);
        element->setupBulk(e);
        const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        element->rotateBulk(identity);
        Matrix3 A{};
        A(0, 0) = A(1, 1) = A(2, 2) = mass;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= 1; ++j)
                for (int l = 0; l <= 1; ++l)
                    element->setMaterialCell(A, list, i, j, l);
        element->initialize();
    }
    ~Line() noexcept(false) {
        element->release();
        coords.undefine();
    }

    // sin(m pi x / L) on the grid, in band b of nBand (zero elsewhere), times factor.
    void boxState(Array<complex8>& s, int m, int nBand = 1, int b = 1, complex8 factor = 1.0) const {
        s.allocate(1, n, 1, 1, 1, 1, 1, nBand);
        std::fill(s.data(), s.data() + s.size(), complex8(0));
        const double L = (n - 1) * h;
        for (int x = 1; x <= n; ++x)
            s(x, 1, 1, b) = factor * std::sin(m * std::numbers::pi * (x - 1) * h / L);
    }
};

const complex8 X_POL[3] = {1, 0, 0};

} // namespace

TEST(MomentumMatrixElement, ParticleInABoxAgainstTheClosedForm) {
    // H = M k^2, v = dH/dk = 2 M k: |<1| v |2>| = 2 M |integral psi1 psi2'| = 16 M / (3 L) for the
    // normalised states sin(pi x / L) and sin(2 pi x / L); the element is purely imaginary.
    const double M = 0.0380998 / 0.067, L = 8.0;
    double error[2];
    for (int r = 0; r < 2; ++r) {
        const int n = r == 0 ? 41 : 81;
        Line line(n, L / (n - 1), 1, 2, X_POL, M);
        Array<complex8> a, b;
        line.boxState(a, 2);
        line.boxState(b, 1);
        const complex8 v = line.element->evaluate(a, b, false);
        EXPECT_LT(std::fabs(v.real()), 1e-12 * std::abs(v));
        error[r] = std::fabs(std::abs(v) - 16 * M / (3 * L)) / (16 * M / (3 * L));
        EXPECT_LT(error[r], 1e-2) << n;
        a.undefine();
        b.undefine();
    }
    // Second order in the grid spacing.
    EXPECT_NEAR(std::log2(error[0] / error[1]), 2.0, 0.2);
}

TEST(MomentumMatrixElement, KaneElementOfTheEightBandOperator) {
    // Constant envelopes in S up and X up: the interband part of d/dk_x couples them with P, the envelope
    // part adds nothing at k = 0 to constant envelopes.
    std::array<double, 14> list{};
    list[9] = 1.0; // P (eV nm)
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Line line(11, 0.5, 8, mode, X_POL, 1.0, list);
        Array<complex8> s, x;
        s.allocate(1, 11, 1, 1, 1, 1, 1, 8);
        x.allocate(1, 11, 1, 1, 1, 1, 1, 8);
        std::fill(s.data(), s.data() + s.size(), complex8(0));
        std::fill(x.data(), x.data() + x.size(), complex8(0));
        for (int p = 1; p <= 11; ++p) {
            s(p, 1, 1, 1) = 1.0;
            x(p, 1, 1, 3) = 1.0;
        }
        EXPECT_NEAR(std::abs(line.element->evaluate(x, s, false)), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(line.element->evaluate(s, s, false)), 0.0, 1e-12);
        s.undefine();
        x.undefine();
    }
}

TEST(MomentumMatrixElement, ModesNormsAndPhases) {
    Array<complex8> a, b, scaled;
    {
        // The single-band operator has no interband part: mode 0 leaves nothing. (One operator matrix is
        // active at a time, so each line is set up in turn.)
        Line interband(41, 0.2, 1, 0, X_POL);
        interband.boxState(a, 2);
        interband.boxState(b, 1);
        EXPECT_EQ(interband.element->evaluate(a, b, false), complex8(0));
        EXPECT_EQ(interband.element->evaluate(a, a, false), complex8(0));
    }
    Line envelope(41, 0.2, 1, 1, X_POL);
    envelope.boxState(scaled, 2, 1, 1, complex8(0, 3));

    const complex8 v = envelope.element->evaluate(a, b, false);
    ASSERT_GT(std::abs(v), 0.0);
    // Without the norms: the plain sum, the normalised element times |a| |b| (both sin states have the
    // squared norm L / 2 as a box-weighted sum).
    const complex8 raw = envelope.element->evaluate(a, b, true);
    EXPECT_NEAR(std::abs(raw - v * (40 * 0.2 / 2)), 0.0, 1e-12 * std::abs(raw));
    // A factor 3i on a keeps the normalised element apart from the phase i.
    const complex8 w = envelope.element->evaluate(scaled, b, false);
    EXPECT_NEAR(std::abs(w - complex8(0, 1) * v), 0.0, 1e-12 * std::abs(v));

    // The local contributions sum to the element.
    Array<complex8> local;
    const auto total = envelope.element->evaluateLocal(a, b, local);
    EXPECT_NEAR(total[0], v.real(), 1e-12 * std::abs(v));
    EXPECT_NEAR(total[1], v.imag(), 1e-12 * std::abs(v));
    complex8 sum = 0;
    for (int x = 1; x <= 41; ++x)
        sum += local(x, 1, 1);
    EXPECT_NEAR(std::abs(sum - v), 0.0, 1e-12 * std::abs(v));
    for (Array<complex8>* s : {&a, &b, &scaled, &local})
        s->undefine();
}

TEST(MomentumMatrixElement, KindsAndRelease) {
    auto single = MomentumMatrixElement::create(false);
    auto multi = MomentumMatrixElement::create(true);
    // Never set up: release only drops the (empty) work array.
    single->release();
    EXPECT_EQ(single->op, nullptr);
    EXPECT_FALSE(single->work.hasData());

    Array<double> coords;
    const int size[3] = {5, 1, 1}, kinds[3] = {2, 2, 2};
    const double step[3] = {1, 1, 1};
    op_test::uniformGrid(coords, 1, size, step, kinds);
    single->setup(1, size, 1, coords);
    multi->setup(1, size, 6, coords);
    EXPECT_NE(dynamic_cast<SingleBandMomentumOperator*>(single->op.get()), nullptr);
    EXPECT_NE(dynamic_cast<MultiBandMomentumOperator*>(multi->op.get()), nullptr);
    EXPECT_EQ(multi->work.extent(4), 6);
    EXPECT_EQ(multi->work.extent(1), 5);
    for (const auto& [m, interband, envelope] : {std::tuple{0, true, false}, std::tuple{1, false, true},
                                                 std::tuple{2, true, true}, std::tuple{7, true, true}}) {
        multi->setMode(m);
        EXPECT_EQ(multi->op->useInterbandPart, interband) << m;
        EXPECT_EQ(multi->op->useEnvelopePart, envelope) << m;
    }
    single->release();
    multi->release();
    EXPECT_EQ(multi->op, nullptr);
    coords.undefine();
}
