// Iterative solvers for real systems A x = b on caller-owned vectors. The matrix and the preconditioner reach
// them as callbacks (numerics/sparse_library.hpp: three pass-through values, the length, input, output).
//
// Common conventions: a negative absolute accuracy switches to the solution-change criterion (stop when the
// largest change of x between iterations is at most its magnitude); the iteration limit returns the product
// count; the status is 0 when the tolerance was met and 5 when the solve ended without meeting it (limit
// reached, or a residual that is not a number), in which case "WARNING: Maximum number of iterations exceeded
// in <solver>..." is printed whatever the output level.
#pragma once

#include "numerics/sparse_library.hpp"

namespace semquill {

// Preconditioned conjugate gradients for symmetric A; work vectors r, w, p and the previous iterate.
void cg_rs(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
           int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
           void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
           int& status, double* r, double* w, double* p, double* xprev);

// Composite-step conjugate gradients for symmetric A; work vectors r, z, p, q, v and the previous iterate.
void cscg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
            int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
            void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
            int& status, double* r, double* z, double* p, double* q, double* v, double* xprev);

// Composite-step biconjugate gradients for general A (x starts from 0); twelve work vectors: r, z, p, q, v,
// the shadow r~, z~, p~, q~, v~, one reserved vector and the previous iterate.
void csbicg_r(const int& n, const double* b, double* x, const double& relAccuracy, const double& absAccuracy,
              int& limit, const int& outputLevel, void* const& a1, void* const& a2, void* const& a3,
              void* const& m1, void* const& m2, void* const& m3, RealCallback precond, RealCallback product,
              RealCallback precondT, RealCallback productT, int& status, double* r, double* z, double* p,
              double* q, double* v, double* rs, double* zs, double* ps, double* qs, double* vs,
              double* reserved, double* xprev);

// sqrt(sum (pap qq r_i - rho qq q_i - zeta pap v_i)^2), the residual norm after a double step.
double cscg_resnorm_r(const int& n, const double& rho, const double& zeta, const double& pap,
                      const double& qq, const double* r, const double* q, const double* v);

} // namespace semquill
