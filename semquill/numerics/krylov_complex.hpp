// Iterative solvers for complex systems A x = b on caller-owned vectors; the conventions of
// numerics/krylov_real.hpp hold (callbacks, the solution-change criterion for a negative absolute accuracy,
// the product count returned in limit, status 5 and the warning when a solve ends without meeting its
// tolerance). The composite-step solvers use unconjugated inner products when conj < 1 (complex symmetric A)
// and conjugated ones otherwise (hermitian A).
#pragma once

#include "numerics/sparse_library.hpp"

namespace semquill {

// Preconditioned conjugate gradients for hermitian positive definite A and M; work vectors r, z, p and the
// previous iterate. limit returns the iteration count.
void cg_ch(const int& n, const complex8* b, complex8* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
           ComplexCallback product, int& status, complex8* r, complex8* z, complex8* p, complex8* xprev);

// Composite-step conjugate gradients from the x given; work vectors r, zh, p, q, y and the previous iterate.
void cscg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
            const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
            void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
            ComplexCallback product, const int& conj, int& status, complex8* r, complex8* zh, complex8* p,
            complex8* q, complex8* y, complex8* xprev);

// Composite-step biconjugate gradients for general A (x starts from 0) with the dual preconditioner and
// product; work vectors r, zh, p, q, y, their duals, the dual iterate and the previous iterate.
void csbicg_c(const int& n, const complex8* b, complex8* x, const double& relAccuracy,
              const double& absAccuracy, int& limit, const int& outputLevel, void* const& a1, void* const& a2,
              void* const& a3, void* const& m1, void* const& m2, void* const& m3, ComplexCallback precond,
              ComplexCallback product, ComplexCallback precondT, ComplexCallback productT, const int& conj,
              int& status, complex8* r, complex8* zh, complex8* p, complex8* q, complex8* y, complex8* rt,
              complex8* zt, complex8* pt, complex8* qt, complex8* yt, complex8* xt, complex8* xprev);

// ||sigma omega r - omega rho q - sigma X y||, the residual norm after a composite step.
double cs_step2_resnorm(const int& n, const complex8& rho, const complex8& X, const complex8& sigma,
                        const complex8& omega, const complex8* r, const complex8* q, const complex8* y);

} // namespace semquill
