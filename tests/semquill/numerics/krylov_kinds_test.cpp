// The real and the complex Krylov solvers are one iteration over the scalar type: a real system given to
// the complex entries (zero imaginary parts, conjugated products) must take the same products, report the
// same status and reach the same solution as the real entries, both when converging and at the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numerics/krylov_complex.hpp"
#include "numerics/krylov_real.hpp"
#include "numerics/vector_ops.hpp"

using namespace semquill;

namespace {

// The 1D Laplacian with a varying positive shift: symmetric positive definite, A(i,i) = 2 + 0.1 (1 + sin i).
constexpr int kN = 80;
double diagonal(int i) {
    return 2.0 + 0.1 * (1.0 + std::sin(double(i)));
}
template <class T> void laplace(void* const&, void* const&, void* const&, const int& n, const T* x, T* y) {
    for (int i = 0; i < n; ++i) {
        y[i] = diagonal(i) * x[i];
        if (i > 0) y[i] -= x[i - 1];
        if (i + 1 < n) y[i] -= x[i + 1];
    }
}

std::vector<double> rhs() {
    std::vector<double> b(kN);
    for (int i = 0; i < kN; ++i)
        b[i] = std::cos(0.21 * i) + 0.5;
    return b;
}

struct SolveRun {
    std::vector<complex8> x; // the solution, widened for the real kind
    int limit;
    int status;
    std::string printed;
};

enum class Solver { cg, cscg, csbicg };

SolveRun runReal(Solver s, int limit, std::vector<double>* reserved = nullptr) {
    const std::vector<double> b = rhs();
    std::vector<double> x(kN, 0.0);
    std::vector<std::vector<double>> w(12, std::vector<double>(kN));
    void* none = nullptr;
    int status = -1;
    testing::internal::CaptureStdout();
    switch (s) {
    case Solver::cg:
        cg_rs(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
              precond_none_r8, laplace<double>, status, w[0].data(), w[1].data(), w[2].data(), w[3].data());
        break;
    case Solver::cscg:
        cscg_r(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
               precond_none_r8, laplace<double>, status, w[0].data(), w[1].data(), w[2].data(), w[3].data(),
               w[4].data(), w[5].data());
        break;
    case Solver::csbicg:
        csbicg_r(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
                 precond_none_r8, laplace<double>, precond_none_r8, laplace<double>, status, w[0].data(),
                 w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), w[6].data(), w[7].data(),
                 w[8].data(), w[9].data(), reserved ? reserved->data() : w[10].data(), w[11].data());
        break;
    }
    SolveRun run{{}, limit, status, testing::internal::GetCapturedStdout()};
    run.x.assign(x.begin(), x.end());
    return run;
}

SolveRun runComplex(Solver s, int limit, std::vector<complex8>* dual = nullptr) {
    const std::vector<double> br = rhs();
    const std::vector<complex8> b(br.begin(), br.end());
    std::vector<complex8> x(kN);
    std::vector<std::vector<complex8>> w(12, std::vector<complex8>(kN));
    void* none = nullptr;
    int status = -1;
    testing::internal::CaptureStdout();
    switch (s) {
    case Solver::cg:
        cg_ch(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
              precond_none_c8, laplace<complex8>, status, w[0].data(), w[1].data(), w[2].data(), w[3].data());
        break;
    case Solver::cscg:
        cscg_c(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
               precond_none_c8, laplace<complex8>, 1, status, w[0].data(), w[1].data(), w[2].data(),
               w[3].data(), w[4].data(), w[5].data());
        break;
    case Solver::csbicg:
        csbicg_c(kN, b.data(), x.data(), 1e-12, 0.0, limit, 1, none, none, none, none, none, none,
                 precond_none_c8, laplace<complex8>, precond_none_c8, laplace<complex8>, 1, status,
                 w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), w[6].data(),
                 w[7].data(), w[8].data(), w[9].data(), dual ? dual->data() : w[10].data(), w[11].data());
        break;
    }
    return {x, limit, status, testing::internal::GetCapturedStdout()};
}

double residual(const std::vector<complex8>& x) {
    std::vector<complex8> ax(kN);
    laplace<complex8>(nullptr, nullptr, nullptr, kN, x.data(), ax.data());
    const std::vector<double> b = rhs();
    double s = 0, sb = 0;
    for (int i = 0; i < kN; ++i) {
        s += std::norm(ax[i] - b[i]);
        sb += b[i] * b[i];
    }
    return std::sqrt(s / sb);
}

} // namespace

TEST(KrylovKinds, RealAndComplexEntriesIterateAlike) {
    const struct {
        Solver solver;
        const char* real;
        const char* complex;
        int limit; // large: converges; small: stops at the limit
    } cases[] = {{Solver::cg, "cg_rs", "cg_ch", 400},           {Solver::cg, "cg_rs", "cg_ch", 5},
                 {Solver::cscg, "cscg_r", "cscg_c", 400},       {Solver::cscg, "cscg_r", "cscg_c", 5},
                 {Solver::csbicg, "csbicg_r", "csbicg_c", 800}, {Solver::csbicg, "csbicg_r", "csbicg_c", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.real) + " limit " + std::to_string(c.limit));
        const SolveRun r = runReal(c.solver, c.limit);
        const SolveRun z = runComplex(c.solver, c.limit);
        const bool converges = c.limit > 100;
        EXPECT_EQ(r.status, converges ? 0 : 5);
        EXPECT_EQ(z.status, r.status);
        // Same products: the complex run makes the same choices of single and double steps.
        EXPECT_EQ(z.limit, r.limit);
        EXPECT_LE(r.limit, converges ? c.limit : c.limit + 1);
        for (const auto& [run, name] : {std::pair{&r, c.real}, std::pair{&z, c.complex}}) {
            EXPECT_EQ(run->printed.find("WARNING: Maximum number of iterations exceeded in " +
                                        std::string(name) + "...") != std::string::npos,
                      !converges)
                << run->printed;
        }
        double diff = 0, imag = 0;
        for (int i = 0; i < kN; ++i) {
            diff = std::fmax(diff, std::abs(z.x[i] - r.x[i]));
            imag = std::fmax(imag, std::abs(z.x[i].imag()));
        }
        // A real system stays real, and both kinds agree to far better than the tolerance asked.
        EXPECT_EQ(imag, 0.0);
        EXPECT_LT(diff, 1e-10);
        if (converges) {
            EXPECT_LT(residual(r.x), 1e-11);
            EXPECT_LT(residual(z.x), 1e-11);
        }
    }
}

// The complex BiCG forms the dual iterate in its own vector (for this symmetric system it solves the same
// system); the real form leaves its reserved vector as it was.
TEST(KrylovKinds, DualIterateOfTheBiconjugateForm) {
    std::vector<complex8> dual(kN, complex8(7, 7));
    const SolveRun z = runComplex(Solver::csbicg, 800, &dual);
    ASSERT_EQ(z.status, 0);
    EXPECT_LT(residual(dual), 1e-11);
    std::vector<double> reserved(kN, 7.0);
    const SolveRun r = runReal(Solver::csbicg, 800, &reserved);
    ASSERT_EQ(r.status, 0);
    for (double v : reserved)
        EXPECT_EQ(v, 7.0);
}
