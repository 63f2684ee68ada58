// The "it_jam" eigensolver: the nev lowest eigenpairs of a Hermitian (or
// real symmetric) operator H of order n that is seen only through three
// callbacks, y = H x, z = K g (preconditioner) and r = <x, y>.
//
// One outer iteration is a sweep over the states followed by a Rayleigh-Ritz
// step. In the sweep each state j in turn takes up to itsub_max steps of
// preconditioned conjugate-gradient minimisation of its Rayleigh quotient;
// each step minimises the quotient exactly in the plane of the state and
// its search direction, which is kept orthogonal to the other states. Then
// H is projected onto the nev states, the small matrix is diagonalised
// (LAPACK zheev / dsyev, not called for nev = 1) and the states are rotated
// onto its eigenvectors. The outer iterations end when no eigenvalue moves
// by more than eps_itere relative to the previous one, or after itere_max.
//
// psi is n x nev, column k the state of ev(k), ascending. With init_flag 0
// the start vectors are random (the same on every call); otherwise the
// columns of psi are the start vectors. notconv_flag is 0 when the outer
// test was met and 1 when itere_max outer iterations did not meet it; the
// caller reports that. A vanishing norm or gradient, or a failed dense
// solve, ends the run.
#pragma once

#include "numerical_library/farray.hpp"

#include <atomic>
#include <complex>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::mod_eigensolver_hermitian {

using cplx = std::complex<double>;

// (n, scalev, x, y): y = H x.
template <class T>
using matvec_callback = std::function<void(int, std::span<const double>, std::span<const T>, std::span<T>)>;
// (n, g, z): z = K g, g unchanged.
template <class T> using precond_callback = std::function<void(int, std::span<const T>, std::span<T>)>;
// (n, x, y, r): r = sum conj(x_i) y_i.
template <class T>
using inner_callback = std::function<void(int, std::span<const T>, std::span<const T>, T&)>;

// The complex solver. On return itere_max holds the outer iterations done
// (when converged), itsub_max the inner steps of the last state treated,
// eps_itere and eps_itsub the last relative change, itsub_flag 1.
void eigensolver_hermitian(int n, int nev, std::span<double> ev, farray<cplx, 2>& psi, int init_flag,
                           int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                           int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                           const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                           const inner_callback<cplx>& inner);

// The real twin: itsub_max is left as given, and itsub_flag tells whether
// the last inner loop used all its steps (1) or ended on eps_itsub (0).
void eigensolver_realsym(int n, int nev, std::span<double> ev, farray<double, 2>& psi, int init_flag,
                         int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                         int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                         const matvec_callback<double>& matvec, const precond_callback<double>& precond,
                         const inner_callback<double>& inner);

// The lowest value of H on the complement of the nev converged states psi
// (orthonormal columns, values ev): one state of the same solver on
// P H P + c psi psi^H, c beyond `top`, a bound of H's spectrum from above
// (its Gershgorin bound), so that no locked state competes with the rest.
// It tells whether the count nev cuts a degenerate level, which the block
// of nev states cannot. The run starts from the solver's own random start
// and searches within the complement. Returns false when that solve did
// not converge (value is then its last). With `residual` given it receives
// |P H x - value x| of that state x (|x| = 1, orthogonal to psi): the
// residual of the problem on the complement.
// With `state` given it receives x (n entries).
bool lowest_beyond(int n, int nev, std::span<const double> ev, const farray<cplx, 2>& psi, int itere_max,
                   int itsub_max, double eps_itere, double eps_itsub, std::span<const double> scalev,
                   const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                   const inner_callback<cplx>& inner, double top, double& value, double* residual = nullptr,
                   std::vector<cplx>* state = nullptr);
// |H x - value x| / |x| of the state x (n entries).
double residual_norm(int n, std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                     std::span<const cplx> x, double value);

// What `lowest_states` found. Values are those of the solver's operator.
struct lowest_result {
    // The last run of the solver met its outer test.
    bool converged = false;
    // The run on the rest of the spectrum was made (the solver converged
    // and its states leave a complement), and whether it converged: `next`
    // is its value (converged or not, a bound from above of the lowest
    // value of the rest), `r_next` its residual.
    bool next_run = false, next_converged = false;
    double next = 0, r_next = 0;
    // The residual of the highest state, and the gap below which two
    // values are copies of one level (it_jam_gap of the two residuals).
    double r_last = 0, gap = 0;
    // The runs of the solver after the first, each from the states with a
    // state of the rest in place of the highest; `missed` and `replaced`
    // the values of the first such exchange.
    int rounds = 0;
    double missed = 0, replaced = 0;
    // The rest still holds a state below the highest state by more than
    // the gap: the states are not the lowest.
    bool below = false;
    // The solve was continued from its states to the tolerance of the run
    // on the rest (where it `continues`), whether that converged, and its
    // values ascending (`bounds`): Ritz values of nev states, each at or
    // above the eigenvalue of its index. The run on the rest then searches
    // the complement of the continued states, and `r_last`, `gap`,
    // `below`, `missed` and `replaced` are of them.
    bool continued = false, continued_converged = false;
    std::vector<double> bounds;
};

// Whether the rest of the spectrum holds a state below the highest of the
// nev states (values ev ascending, the highest's residual r_last): `next`
// is the value of a run on the rest and r_next its residual. The value
// bounds the lowest value of the rest from above whether the run converged
// or not, but only a converged run's residual says how far it lies from
// it, so an unconverged run's residual does not widen the gap. `gap`
// receives it_jam_gap of the residuals: values that close are copies of
// one level, never a state passed by. [low, high] bounds the operator.
bool rest_below(std::span<const double> ev, int nev, double next, bool converged, double r_last,
                double r_next, double low, double high, double& gap);

// How far below `value` (the state's value, its Rayleigh quotient) the
// lower of the two values of H lies on the plane of the state x (n
// entries) and its residual r = H x - value x. The eigenvalue of the state
// lies at least that far below (when x is the lowest state of its
// complement), and a state whose error lies in one further direction
// falls by all of it: the residual of a state weighs its error towards far
// levels more than towards near ones (a residual of 4e-4 eV of a 6-band
// state, its error 1e-8 eV, bounds it only to 1e-5 eV by the distance to
// the next level).
double residual_drop(int n, std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                     std::span<const cplx> x, double value);

// The first of the `count` states of a converged solve that is not an
// eigenpair to the solve's tolerance, 0 when each is: values(1 .. count)
// ascending, drops(i) the residual drop of state i (residual_drop) and
// tolerances(i) its tolerance; a state whose value still falls by more
// than its tolerance is not an eigenpair to it. count + 1 when the rest's
// value `next` (has_next) lies below the last state by more than that
// state's tolerance: a state the count passed by, or a copy of the last
// level that the solve has not found whole. count + 2 when the values that
// the copy gap `gap` makes copies of the last level (next among them)
// spread wider than that tolerance: the count's word on a cut level would
// name a level the solve has not resolved.
int first_state_off(std::span<const double> values, int count, std::span<const double> drops,
                    std::span<const double> tolerances, bool has_next, double next, double gap);

// The states (ascending) whose values(1 .. count), ascending, lie above
// the bounds of their index by more than tolerances(i): bounds(i) the value
// of index i of the solve continued from them (lowest_result::bounds), at
// or above the eigenvalue of that index, so that such a state lies above
// its eigenvalue by more too.
std::vector<int> states_above_bounds(std::span<const double> values, int count,
                                     std::span<const double> bounds, std::span<const double> tolerances);

// The outer tolerance of the run on the rest of the spectrum for a solve of
// outer tolerance eps: a hundredth of it, but no finer than 1e-10 or eps.
// Its value is held against the states' values at their tolerance, so its
// own error has to lie well within that: at the solve's tolerance its
// sweeps stopped on a value between two levels as the solve's had (a 2D
// wire of 4x4 holes at 1e-3, the rest's value 8e-4 eV below the last state,
// which was 1.3e-3 eV off), and the check took it for a copy of the last
// level.
double rest_tolerance(double eps);

// Whether lowest_states continues a solve of outer tolerance eps, given a
// continuation, to check it: where rest_tolerance is a hundredth of eps,
// eps 1e-8 or looser. The continued values lie within a tenth of the
// solve's tolerance of the eigenvalues, ten times their own tolerance (in
// 2D wires of 4- and 6-band holes at 1d-3 to 1d-6 within 0.10 of it of
// the dense solve's), so a state lies within its tolerance of its
// eigenvalue where its value lies within `continued_share` of it of the
// continued value.
bool continues(double eps);
inline constexpr double continued_share = 0.9;

// The warning on the states of a checked solve that lie off the continued
// values by more than continued_share of their tolerance
// (states_above_bounds): `states` (ascending), the solve's values and the
// continued ones (lowest_result::bounds) of the solver's operator, which
// `energy` turns into eV, its order reversed for holes (their states then
// lie below the continued ones). `tolerance` names the tolerance.
void report_states_off(std::string_view routine, std::span<const int> states, std::span<const double> values,
                       std::span<const double> bounds, bool holes,
                       const std::function<double(double)>& energy, std::string_view tolerance);

// The states (ascending) of a continued solve that the check cannot take
// as within their tolerance of the eigenvalues where the continued solve
// stalls (its sweeps change its values by less than its own tolerance while
// they still lie off): the continued state i of `states` (n x count) still
// falls by drops(i) in the plane of its residual (residual_drop of its value
// bounds(i)), and its value lies up to `fall_understated` times that from
// its eigenvalue, so state i, of value values(i), lies within its
// tolerance where |values(i) - bounds(i)| + fall_understated drops(i) does
// not exceed tolerances(i). drops receives the fall of every continued
// state.
std::vector<int> states_stalled(int n, int count, const farray<cplx, 2>& states,
                                std::span<const double> values, std::span<const double> bounds,
                                std::span<const double> tolerances, std::span<const double> scalev,
                                const matvec_callback<cplx>& matvec, std::vector<double>& drops);
// The fall of a state in the plane of its residual understates its
// distance from its eigenvalue where its error spreads over levels near it:
// the continued states of 4- and 6-band holes in 1D wells and 2D wires
// lay 1.0 to 1.7 times their fall from the dense solve's levels.
inline constexpr double fall_understated = 2;

// The warning on the states of a checked solve whose continued values the
// continued solve left too far from the eigenvalues to vouch for them
// (states_stalled): `states` (ascending), the solve's values of the
// solver's operator, which `energy` turns into eV, and the falls of their
// continued values (`drops`), the largest of which is the floor the
// continued solve reached. `tolerance` names the tolerance.
void report_states_stalled(std::string_view routine, std::span<const int> states,
                           std::span<const double> values, std::span<const double> drops,
                           const std::function<double(double)>& energy, std::string_view tolerance);

// How lowest_states continues a solve from its states: where the
// continued states go, and the magnitude against which the change of a
// value v from one sweep to the next is measured (the solver's outer test
// takes |v|, which fails for values at 0: the top state of a flat cell of
// holes lies on the valence edge, which the operator's shift puts at 0).
// With `scaled` the solves themselves measure so (a solve taken again
// after a failed check).
struct continuation {
    farray<cplx, 2>& states;
    std::function<double(double)> scale;
    bool scaled = false;
};

// The nev lowest states of H, checked: eigensolver_hermitian (init_flag,
// limits and tolerances as given; the run on the rest of the spectrum takes
// the same limits and rest_tolerance of eps_itere), then lowest_beyond on the
// complement of its states, the locked states parked beyond `top`. The value
// of that run bounds the lowest value of the rest from above whether it
// converged or not, so a value below the highest state by more than the copy
// gap proves that the sweeps passed a lower state by: one they barely reach
// from their start, whose share then changes the values too little from one
// sweep to the next to keep them going (their test passes on a higher state).
// That state takes the place of the highest one and the solver runs again
// from the states (start flag 1), at most
// locked_levels::completion_rounds(nev) times. [low, high] bounds the
// operator (its Gershgorin bounds), which scales the gap. ev and psi hold the
// states found on return, ascending. With `rest` given, the run on the rest
// of the spectrum takes that preconditioner in place of `precond`: the check
// then does not share a blind spot of the solver's own preconditioner, whose
// steps can all but miss a whole subspace of a level (the solves themselves
// keep `precond`). With `continued` given, where the solve `continues` at
// eps_itere, each converged solve is continued from its states to
// rest_tolerance, with the same limits and the rest's preconditioner, on a
// copy of them in continued->states (n x nev on return, values
// lowest_result::bounds). That measures how far the states' values lie from
// the eigenvalues, which the outer test does not: an inner step skips its
// rotation where the coupling of the state and its direction lies below the
// outer tolerance, so a loose solve can end its sweeps where they began (at
// 'schroedinger-kp-residual' 1d-2 the two states of a 6 nm wire of 4x4 holes
// lay 1.6e-2 eV below the top Kramers pair, twice their tolerance). And the
// run on the rest then searches the complement of the continued states, so
// that its value is not drawn off by the error of the solve's (a 10 nm wire
// at 1d-2: on the complement of states 3e-3 eV off it lay 7.8e-3 eV from the
// last state, the next level 1.3e-2 eV). psi and ev keep the solve's own
// states.
lowest_result lowest_states(int n, int nev, std::span<double> ev, farray<cplx, 2>& psi, int init_flag,
                            int itere_max, int itsub_max, double eps_itere, double eps_itsub, int print_flag,
                            std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                            const precond_callback<cplx>& precond, const inner_callback<cplx>& inner,
                            double top, double low, double high, const precond_callback<cplx>* rest = nullptr,
                            const continuation* continued = nullptr);

// Whether a checked solve failed: it did not converge, it ended on states
// that are not the lowest (a state of the rest lies below the highest), or
// it left open whether they are (its run on the rest, or its continued
// solve, did not converge).
// The 3D single-band path takes such a solve again with another smoother.
bool failed(const lowest_result& r);

// The lines of a solve of `count` states on what `lowest_states` found
// (`last`, the highest state's value), for the caller `routine`: a state
// of the rest taken in, the states still not the lowest, a continued solve
// or a run on the rest that did not converge within maxit iterations.
// `energy` turns a value of the solver's operator into eV, whose order is
// reversed for holes (their lowest values are the highest states). Returns
// whether the solve counts as unconverged (the last three: its states are
// not known to be the lowest, or not known to lie near their eigenvalues).
bool report_lowest(std::string_view routine, const lowest_result& r, int count, double last, int maxit,
                   bool holes, const std::function<double(double)>& energy);

// Number of dense Rayleigh-Ritz solves made since program start (the tests
// read it to see that nev = 1 needs none), on every thread.
extern std::atomic<long long> rayleigh_ritz_solves;

} // namespace sq3::mod_eigensolver_hermitian
