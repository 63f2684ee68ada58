// A damped Newton solver for F(x) = 0 in reverse-communication form: it
// never evaluates F or the Newton step itself. Each call of iterator_run
// advances its state by one step and returns an action that tells the
// caller what to compute before the next call:
//   2  the residual: currentvaluevp = F(currentvectorvp);
//   3  the Newton step: gradientvp = d with J d = -F at currentvectorvp,
//      F = currentvaluevp;
//   0  converged, currentvectorvp holds the solution;
//  -1  not converged (iteration limit) or not started.
// One solve runs 2, then {3, 2, 2, ...} repeated, then 0 or -1. The line
// search tries the full step first; when it helps, the step is doubled
// (1, 2, 4, ...) until the residual rises, otherwise halved (1/2, 1/4, ...)
// until it falls. Norms are Euclidean. The initial residual counts as
// iteration 1, so the count at the end is the accepted steps plus one.
//
// The three exchanged vectors (indexed from 1 with at1) belong to the
// caller, which sizes them and puts the start point into currentvectorvp
// before iterator_init. One solve at a time (module state).
#pragma once

#include <vector>

namespace sq3::newtoniteratorvariables {

extern std::vector<double> currentvectorvp, currentvaluevp, gradientvp;

} // namespace sq3::newtoniteratorvariables

namespace sq3::newton_iterator {

// Limits, threshold on the residual norm; gradientvp set to zero. On an
// initialised machine the stored vectors are kept.
void iterator_init(int n, int itmax_newton, int itmax_line, double eps_newton);
// One step of the machine (see above). `its` is the Newton count in a call
// that accepts a line-search point, else 0; `residual` the norm at the
// accepted point in a call that reaches the convergence test, else 0.
// Stops the run when the machine was not initialised.
void iterator_run(int& action, int verbosity, int& its, double& residual);
// Releases the stored vectors; the machine is then not initialised.
void iterator_deallocate();

} // namespace sq3::newton_iterator
