// Spinor algebra of the optics: rotation, spin and angular-momentum matrices, projections of pure states,
// the alignment of a spin pair, the spin crop of per-state arrays and the errors of single-band vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "physics/optics/optics_spinors.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using namespace semquill::OpticsSpinor;
using test_support::run_stopping;

namespace {

// A wave vector of R components on a 3-point line with unit weights, every point holding components.
struct Vec {
    Array<complex8> a;
    Array<double> w;
    // The indices of a are x, y, z and component. Dividing by sqrt(3) makes the sum over the three
    // unit-weight points equal to the squared length of components, so a unit vector has norm 1.
    Vec(int R, const std::vector<complex8>& components) : a(1, 3, 1, 1, 1, 1, 1, R), w(1, 3, 1, 1, 1, 1) {
        for (int x = 1; x <= 3; ++x) {
            w(x, 1, 1) = 1.0;
            for (int c = 1; c <= R; ++c)
                a(x, 1, 1, c) = components[std::size_t(c - 1)] / std::sqrt(3.0);
        }
    }
    // Destructors are noexcept by default, and an exception leaving undefine() would then end the
    // program; noexcept(false) lets it pass.
    ~Vec() noexcept(false) {
        a.undefine();
        w.undefine();
    }
};

// Compares the flat storage, so both arrays need the same shape; the loop length comes from A
// alone.
double maxDifference(const Array<complex8>& A, const Array<complex8>& B) {
    double d = 0;
    for (int p = 0; p < A.size(); ++p)
        d = std::max(d, std::abs(A[p] - B[p]));
    return d;
}

} // namespace

TEST(OpticsSpinor, RotationMatrices) {
    Array<complex8> M8, M6;
    rotationMatrix(0, 0, 8, M8);
    // Exact comparison works here because cos(0) = 1 and sin(0) = 0 carry no rounding.
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
            EXPECT_EQ(M8(i, j), complex8(i == j ? 1 : 0)) << i << " " << j;
    rotationMatrix(0.7, -1.3, 8, M8);
    rotationMatrix(0.7, -1.3, 6, M6);
    // The 6-band matrix is the 8-band one without its two s rows and columns, hence the shift by
    // 2. Both must come from the same arithmetic, as they are compared exactly.
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(M6(i, j), M8(i + 2, j + 2));
    // A rotation is unitary.
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j) {
            // Element (i, j) of M times its adjoint, which is the identity for a unitary matrix.
            complex8 sum = 0;
            for (int k = 1; k <= 8; ++k)
                sum += M8(i, k) * std::conj(M8(j, k));
            EXPECT_NEAR(std::abs(sum - complex8(i == j ? 1 : 0)), 0.0, 1e-14);
        }
    Array<complex8> S;
    spinMatrix(8, {0, 0, 1}, S);
    // The signs show the component order: s up, s down, then X, Y, Z up and X, Y, Z down. The s
    // pair alternates while the p states are grouped by spin.
    const double diag[8] = {1, -1, 1, 1, 1, -1, -1, -1};
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
            EXPECT_EQ(S(i, j), complex8(i == j ? diag[i - 1] : 0)) << i << " " << j;
    for (Array<complex8>* a : {&M8, &M6, &S})
        a->undefine();
}

TEST(OpticsSpinor, PureHeavyHoleProjectsOntoItsComponent) {
    // hh+ = -(X + iY) up / sqrt(2) in the 8-band and the 6-band layout.
    const double a = std::sqrt(0.5);
    Vec eight(8, {0, 0, -a, complex8(0, -a), 0, 0, 0, 0});
    Vec six(6, {-a, complex8(0, -a), 0, 0, 0, 0});
    EXPECT_NEAR(norm(eight.a, eight.w), 1.0, 1e-14);
    Array<complex8> U, T8, T6, projected;
    // U is the fixed 8-band basis change, T8 and T6 are built for an axis. Along z, T8 must send
    // the state to the same component as U.
    angularMomentumBasis(U);
    quantizationTransform(8, {0, 0, 1}, T8);
    quantizationTransform(6, {0, 0, 1}, T6);
    struct Case {
        const char* name;
        Vec* v;
        Array<complex8>* T;
        int component;
    };
    // The expected component is 3 with 8 bands and 1 with 6 bands, since the two s components in
    // front are absent.
    const Case cases[] = {
        {"basis", &eight, &U, 3}, {"z axis, 8 bands", &eight, &T8, 3}, {"z axis, 6 bands", &six, &T6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transform(c.v->a, *c.T, projected);
        // The bound follows the size of the latest result, 8 or 6, as projected is reused. The
        // other components are checked too, so weight leaking out of hh+ is noticed.
        for (int k = 1; k <= projected.upper(4); ++k)
            EXPECT_NEAR(componentNorm(projected, k, c.v->w), k == c.component ? 1.0 : 0.0, 1e-14) << k;
    }
    for (Array<complex8>* m : {&U, &T8, &T6, &projected})
        m->undefine();
}

TEST(OpticsSpinor, AlignPairOrdersBySpinAlongTheAxis) {
    // s up and s down, and their even and odd mixtures: along z the lower spin (down) comes first.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::vector<complex8> a, b;
    };
    // In the first case the up state is passed first, so the pair has to change places. In the
    // second, (up + down) and (up - down) over sqrt(2) both have zero mean spin along z, so
    // swapping is not enough and the two states must be recombined.
    const Case cases[] = {
        {"eigenbasis", {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"mixtures", {h, h, 0, 0, 0, 0, 0, 0}, {h, -h, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec a(8, c.a), b(8, c.b);
        // Both vectors are changed in place: afterwards a holds component 2 (down) and b component
        // 1 (up). componentNorm ignores the phase, which alignment may choose freely.
        alignPair({0, 0, 1}, a.a, b.a, a.w);
        EXPECT_NEAR(componentNorm(a.a, 2, a.w), 1.0, 1e-12);
        EXPECT_NEAR(componentNorm(b.a, 1, b.w), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(overlap(a.a, b.a, a.w)), 0.0, 1e-12);
    }
}

TEST(OpticsSpinor, TransformChecksAndSingleBandVectors) {
    // Eight components against the 6 x 6 matrix give the column error; the one-dimensional flat
    // gives the dimension error.
    Vec eight(8, {1, 0, 0, 0, 0, 0, 0, 0});
    Vec single(1, {1});
    Array<complex8> six, out, flat(1, 8);
    rotationMatrix(0, 0, 6, six);
    const struct {
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {[&] { transform(eight.a, six, out); },
         "OpticsSpinor::transform(): Invalid transformation. Bad column number."},
        {[&] { transform(eight.a, flat, out); },
         "OpticsSpinor::transform(): Invalid transformation. Bad dimension."},
        {[&] { rotate(single.a, out, 0.1, 0.2); }, "Single band can not be rotated."},
        {[&] {
             rotateSpin(single.a, out, {0, 0, 1});
         },
         "Single band spin can not be rotated."},
        {[&] { getIndex(4, X, UP); }, "OpticsSpinor::getIndex(): Invalid number of components"},
        {[&] {
             quantizationTransform(1, {0, 0, 1}, out);
         },
         "Only 6 and 8 band eigenvectors can be transformed to (S)HhLhSo basis."},
        {[&] { OpticsWavevector::allocateWavevector(flat, out, 2); },
         "OpticsWavevector::allocateWavevector(): Src wavevector has too few dimensions."},
    };
    for (const auto& c : cases) {
        // run_stopping turns the stop into a result, so one loop can go through the failing calls.
        const auto r = run_stopping(c.body);
        EXPECT_TRUE(r.stopped) << c.message;
        EXPECT_EQ(r.text, std::string("\n") + c.message + "\n");
    }
    // Rotating by theta and back by -theta about the same azimuth gives the state back.
    Array<complex8> there, back;
    // Its squared length is 0.96 rather than 1, so the norms before and after rotation are
    // compared with each other.
    Vec mixed(8, {0.3, complex8(0, 0.2), 0.5, -0.1, complex8(0.4, 0.1), 0.2, 0, complex8(0, -0.6)});
    rotate(mixed.a, there, 0.9, 0.0);
    rotate(there, back, -0.9, 0.0);
    EXPECT_LT(maxDifference(back, mixed.a), 1e-14);
    EXPECT_NEAR(norm(there, mixed.w), norm(mixed.a, mixed.w), 1e-14);
    // What the stopping calls leave in out is not assumed, hence the hasData() check.
    for (Array<complex8>* a : {&six, &out, &flat, &there, &back})
        if (a->hasData()) a->undefine();
}

TEST(OpticsSpinHelper, CropKeepsEveryOddState) {
    Array<double> one(1, 5), kept;
    for (int k = 1; k <= 5; ++k)
        one(k) = 10 * k;
    OpticsSpinHelper::cropSpin(one, kept);
    // Five states give 5 / 2 = 2 kept ones, namely 1 and 3; state 5 has no partner and is dropped.
    ASSERT_EQ(kept.upper(1), 2);
    EXPECT_EQ(kept(1), 10);
    EXPECT_EQ(kept(2), 30);
    // The state is the last index. The first index keeps its lower bound 0 through the crop, and
    // two(1, 2) becomes the old two(1, 3) = 31.
    Array<int> two(0, 1, 1, 4);
    for (int k = 1; k <= 4; ++k)
        for (int i = 0; i <= 1; ++i)
            two(i, k) = 10 * k + i;
    OpticsSpinHelper::cropSpinInPlace(two);
    ASSERT_EQ(two.upper(2), 2);
    EXPECT_EQ(two.lower(1), 0);
    EXPECT_EQ(two(1, 2), 31);
    Array<double> single(1, 1);
    single(1) = 1;
    // One state gives 1 / 2 = 0 kept ones. The earlier contents of kept are released, which is why
    // it is not in the clean-up list below.
    OpticsSpinHelper::cropSpin(single, kept);
    EXPECT_FALSE(kept.hasData());
    for (Array<double>* a : {&one, &single})
        a->undefine();
    two.undefine();

    std::ostringstream s;
    writeComplexVector(s, {complex8(1, 0), complex8(0, 1), complex8(0.5, -2)});
    EXPECT_EQ(s.str(), "((1,0),(0,1),(0.5,-2))");
}
