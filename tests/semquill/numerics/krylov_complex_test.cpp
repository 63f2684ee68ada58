// Complex Krylov solvers against direct tridiagonal solves: the hermitian phase-carrying Laplacian through
// the library's band product and factor solve, a complex symmetric indefinite system, a general complex band
// system, and the limits, the warnings and the zero right-hand side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/krylov_complex.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_matrix.hpp"
#include "numerics/vector_ops.hpp"

using namespace semquill;

namespace {

using CVec = std::vector<complex8>;

// A tridiagonal matrix: lower l(i) = A(i, i-1), diagonal d(i), upper u(i) = A(i, i+1).
struct Tridiagonal {
    // All three vectors have length n and are indexed by row. For n of at least 2, l[0] and u[n-1]
    // lie outside the matrix and no method reads them.
    CVec l, d, u;
    int n() const { return int(d.size()); }
    // Row i of the transpose takes A(i-1, i) = u[i-1] and A(i+1, i) = l[i+1]. The entries are not
    // conjugated, so this is the plain transpose, not the adjoint.
    CVec apply(const CVec& x, bool transpose) const {
        const int n = this->n();
        CVec y(n);
        for (int i = 0; i < n; ++i) {
            y[i] = d[i] * x[i];
            if (i > 0) y[i] += (transpose ? u[i - 1] : l[i]) * x[i - 1];
            if (i + 1 < n) y[i] += (transpose ? l[i + 1] : u[i]) * x[i + 1];
        }
        return y;
    }
    // Direct solve by elimination without pivoting (the systems here are well conditioned for it).
    CVec solve(const CVec& b) const {
        const int n = this->n();
        CVec c(n), g(n), x(n);
        // Row 0 has no lower neighbour, so dividing it by its diagonal is enough. Needs n >= 1 and
        // a nonzero d[0].
        c[0] = u[0] / d[0];
        g[0] = b[0] / d[0];
        for (int i = 1; i < n; ++i) {
            // Pivot left after row i-1 is eliminated. With diagonal 2.1 and off-diagonals of
            // modulus 1 that are conjugates of each other, the phases cancel: row 1 gives 2.1 -
            // 1/2.1, about 1.624.
            const complex8 den = d[i] - l[i] * c[i - 1];
            if (i + 1 < n) c[i] = u[i] / den;
            g[i] = (b[i] - l[i] * g[i - 1]) / den;
        }
        // The last row has no upper neighbour, so its unknown is known at once. The others follow
        // downwards, because x[i] needs x[i+1].
        x[n - 1] = g[n - 1];
        for (int i = n - 2; i >= 0; --i)
            x[i] = g[i] - c[i] * x[i + 1];
        return x;
    }
};

// Matrix product in the form the solvers call: a1 carries the Tridiagonal and the other two
// pointers are ignored. The product is built in a temporary before y is written, so x is read in
// full first.
void triProduct(void* const& a1, void* const&, void* const&, const int& n, const complex8* x, complex8* y) {
    const auto& t = *static_cast<const Tridiagonal*>(a1);
    const CVec v = t.apply(CVec(x, x + n), false);
    std::copy(v.begin(), v.end(), y);
}
// Transposed counterpart of triProduct, passed to csbicg_c as its second product.
void triProductT(void* const& a1, void* const&, void* const&, const int& n, const complex8* x, complex8* y) {
    const auto& t = *static_cast<const Tridiagonal*>(a1);
    const CVec v = t.apply(CVec(x, x + n), true);
    std::copy(v.begin(), v.end(), y);
}

// The 1D Laplacian with the phase exp(i theta) on its off-diagonals plus shift on the diagonal.
Tridiagonal phaseLaplacian(int n, double theta, complex8 shift) {
    // e has modulus 1 and the two off-diagonals are -conj(e) and -e, so a real shift gives a
    // hermitian matrix. With theta = 0 both are -1, and a complex shift then gives a complex
    // symmetric one.
    const complex8 e = std::polar(1.0, theta);
    return {CVec(n, -std::conj(e)), CVec(n, complex8(2, 0) + shift), CVec(n, -e)};
}

CVec testVector(int n) {
    CVec b(n);
    for (int i = 0; i < n; ++i)
        b[i] = complex8(std::sin(0.3 * i + 1), std::cos(0.17 * i * i));
    return b;
}

// Largest modulus of a componentwise difference. The loop runs over a, so b must be at least as
// long.
double maxDiff(const CVec& a, const CVec& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::fmax(m, std::abs(a[i] - b[i]));
    return m;
}

// Forms b - Ax afresh from the matrix instead of relying on the residual a solver reports.
// std::norm is the squared modulus, hence the single root at the end; b must not be zero.
double relResidual(const Tridiagonal& t, const CVec& x, const CVec& b) {
    const CVec ax = t.apply(x, false);
    double s = 0, sb = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        s += std::norm(ax[i] - b[i]);
        sb += std::norm(b[i]);
    }
    return std::sqrt(s / sb);
}

// After a run, limit holds the iteration count the solver wrote back, not the limit it was given.
struct CgRun {
    CVec x;
    int limit;
    int status;
    std::string printed;
};

// x comes in by value as the starting guess and is overwritten with the solution. The same holds
// for limit, so the caller's variables stay unchanged.
CgRun runCg(const Tridiagonal& t, const CVec& b, CVec x, int limit, int level) {
    const int n = t.n();
    CVec r(n), z(n), p(n), xo(n);
    void* a1 = const_cast<Tridiagonal*>(&t);
    void* none = nullptr;
    // Starts at a value no test expects, so a status the solver left unset would show up.
    int status = -1;
    testing::internal::CaptureStdout();
    cg_ch(n, b.data(), x.data(), 1e-12, 0.0, limit, level, a1, none, none, none, none, none, precond_none_c8,
          triProduct, status, r.data(), z.data(), p.data(), xo.data());
    return {x, limit, status, testing::internal::GetCapturedStdout()};
}

} // namespace

TEST(ComplexKrylov, ConjugateGradientLimitsAndZeroRightHandSide) {
    // A diagonal change of phases turns this into the plain Laplacian plus 0.1, so its eigenvalues
    // lie between 0.1 and 4.1 and conjugate gradients apply.
    const Tridiagonal t = phaseLaplacian(60, 0.7, complex8(0.1, 0));
    const CVec b = testVector(60);
    {
        const CgRun zero = runCg(t, CVec(60), CVec(60), 50, 1);
        EXPECT_EQ(zero.limit, 1);
        EXPECT_EQ(zero.status, 0);
        EXPECT_NE(zero.printed.find("   cg residual (rel,abs) 0 0"), std::string::npos) << zero.printed;
    }
    const struct {
        int limit;
        // The count reported on stopping is one above the limit: 0 gives 1 and 2 gives 3.
        int count;
    } cases[] = {{0, 1}, {2, 3}};
    for (const auto& c : cases) {
        const CgRun run = runCg(t, b, CVec(60), c.limit, 0);
        EXPECT_EQ(run.limit, c.count) << c.limit;
        EXPECT_EQ(run.status, 5) << c.limit;
        // These runs use level 0, so the warning must appear even without the residual output
        // requested in the zero case.
        EXPECT_NE(run.printed.find("WARNING: Maximum number of iterations exceeded in cg_ch..."),
                  std::string::npos)
            << c.limit;
    }
    const CgRun done = runCg(t, b, CVec(60), 500, 0);
    EXPECT_EQ(done.status, 0);
    EXPECT_LT(maxDiff(done.x, t.solve(b)), 1e-9);
}

TEST(ComplexKrylov, ConjugateGradientWithBandProductAndFactorSolve) {
    const int n = 400;
    const double theta = 0.9;
    const Tridiagonal t = phaseLaplacian(n, theta, complex8(0.1, 0));
    SparseMatrix<complex8> m;
    Array<int> ioff(0, 2);
    ioff(1) = 1;
    m.setup(n, 1, ioff, true);
    ioff.undefine();
    m.activate();
    m = 0.0;
    // SparseMatrix rows and columns count from 1 here, the Tridiagonal vectors from 0. Row 2 puts
    // l[1], d[1] and u[1] into columns 1, 2 and 3.
    for (int r = 1; r <= n; ++r) {
        m.setCurrentRow(r);
        if (r > 1) m.setColVal(r - 1, t.l[r - 1]);
        m.setColVal(r, t.d[r - 1]);
        if (r < n) m.setColVal(r + 1, t.u[r - 1]);
    }
    // The factor gets storage of its own because the solve needs both: the matrix values for the
    // product and F for the preconditioner.
    std::vector<complex8> F(m.s1());
    spch_factudu_core(n, 1, m.values().data(), F.data(), m.ioffTable().data(), m.ptrSym().data(), 0, 0.0,
                      0.0);
    const CVec b = testVector(n);
    CVec x(n), r(n), z(n), p(n), xo(n);
    void* values = m.values().data();
    void* io = const_cast<int*>(m.ioffTable().data());
    void* pos = const_cast<int*>(m.ptrSym().data());
    void* f = F.data();
    int limit = 1000, status = -1;
    testing::internal::CaptureStdout();
    cg_ch(n, b.data(), x.data(), 1e-13, 0.0, limit, 0, values, io, pos, f, io, pos, spc_ldl, spch_matmul,
          status, r.data(), z.data(), p.data(), xo.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_LT(maxDiff(x, t.solve(b)), 1e-9);
    // Must follow the solve, since values, io and pos point into the matrix's storage.
    m.release();
}

TEST(ComplexKrylov, CompositeStepSolversReachTheDirectSolution) {
    const int n = 300;
    // Complex symmetric indefinite: the Laplacian minus (1 + 0.05 i) I, unconjugated products.
    Tridiagonal sym = phaseLaplacian(n, 0.0, complex8(-1.0, -0.05));
    // General complex band matrix.
    Tridiagonal gen{CVec(n), CVec(n), CVec(n)};
    // The off-diagonal moduli sum to less than 1.9 while the diagonal stays above 2.5, so
    // elimination without pivoting is sound. Lower and upper entries differ, so a mixed-up
    // transpose would matter.
    for (int i = 0; i < n; ++i) {
        gen.l[i] = complex8(-1.0 + 0.2 * std::sin(i), 0.3);
        gen.d[i] = complex8(3.0 + 0.5 * std::cos(i), 0.4);
        gen.u[i] = complex8(-0.6, -0.2 * std::cos(0.5 * i));
    }
    const CVec b = testVector(n);
    void* none = nullptr;
    {
        // The eigenvalues are 1 - 0.05i - 2cos(k pi / 301): real parts of both signs, but moduli
        // of at least 0.05. The error can thus be up to twenty times the residual, and its bound
        // below is looser.
        void* a1 = const_cast<Tridiagonal*>(&sym);
        CVec x(n), r(n), zh(n), p(n), q(n), y(n), xo(n);
        int limit = 5000, status = -1;
        testing::internal::CaptureStdout();
        cscg_c(n, b.data(), x.data(), 1e-10, 0.0, limit, 1, a1, none, none, none, none, none, precond_none_c8,
               triProduct, 0, status, r.data(), zh.data(), p.data(), q.data(), y.data(), xo.data());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_LT(relResidual(sym, x, b), 1e-10);
        EXPECT_LT(maxDiff(x, sym.solve(b)), 1e-8);
    }
    // The general matrix goes only to csbicg_c, which is also given the transposed product.
    for (Tridiagonal* t : {&sym, &gen}) {
        void* a1 = t;
        std::vector<CVec> w(12, CVec(n));
        // A nonzero start checks that the first residual takes the initial guess into account.
        CVec x(n, complex8(5, 5));
        int limit = 5000, status = -1;
        testing::internal::CaptureStdout();
        csbicg_c(n, b.data(), x.data(), 1e-10, 0.0, limit, 1, a1, none, none, none, none, none,
                 precond_none_c8, triProduct, precond_none_c8, triProductT, 0, status, w[0].data(),
                 w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), w[6].data(), w[7].data(),
                 w[8].data(), w[9].data(), w[10].data(), w[11].data());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_LT(relResidual(*t, x, b), 1e-10);
        EXPECT_LT(maxDiff(x, t->solve(b)), 1e-8);
    }
}

TEST(ComplexKrylov, CompositeStepLimitsAndZeroRightHandSide) {
    const int n = 300;
    const Tridiagonal sym = phaseLaplacian(n, 0.0, complex8(-1.0, -0.05));
    void* a1 = const_cast<Tridiagonal*>(&sym);
    void* none = nullptr;
    const CVec b = testVector(n);
    for (const bool bicg : {false, true}) {
        for (const bool zeroRhs : {false, true}) {
            std::vector<CVec> w(12, CVec(n));
            // With a zero right-hand side the start is zero too, so the solver begins at the exact
            // solution.
            CVec x(n, complex8(zeroRhs ? 0.0 : 1.0, 0));
            const CVec rhs = zeroRhs ? CVec(n) : b;
            int limit = zeroRhs ? 100 : 6, status = -1;
            testing::internal::CaptureStdout();
            if (bicg) {
                csbicg_c(n, rhs.data(), x.data(), 1e-10, 0.0, limit, 1, a1, none, none, none, none, none,
                         precond_none_c8, triProduct, precond_none_c8, triProductT, 0, status, w[0].data(),
                         w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), w[6].data(),
                         w[7].data(), w[8].data(), w[9].data(), w[10].data(), w[11].data());
            } else {
                cscg_c(n, rhs.data(), x.data(), 1e-10, 0.0, limit, 1, a1, none, none, none, none, none,
                       precond_none_c8, triProduct, 0, status, w[0].data(), w[1].data(), w[2].data(),
                       w[3].data(), w[4].data(), w[5].data());
            }
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string name = bicg ? "csbicg_c" : "cscg_c";
            if (zeroRhs) {
                EXPECT_EQ(status, 0) << name;
                EXPECT_EQ(maxDiff(x, CVec(n)), 0.0) << name;
                // csbicg_c reports a count of 0 here, whereas cg_ch reports 1 in the same
                // situation. The count of cscg_c is not checked.
                if (bicg) {
                    EXPECT_EQ(limit, 0);
                    EXPECT_NE(printed.find("   csbicg residual (rel,abs):  0 0"), std::string::npos)
                        << printed;
                }
            } else {
                EXPECT_EQ(status, 5) << name;
                // The given limit is 6, and the reported count may pass it by one.
                EXPECT_LE(limit, 7) << name;
                EXPECT_NE(printed.find("WARNING: Maximum number of iterations exceeded in " + name + "..."),
                          std::string::npos)
                    << printed;
            }
        }
    }
}
