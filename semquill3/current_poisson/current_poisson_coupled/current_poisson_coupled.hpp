// The fully coupled current-Poisson Newton step of one current-Poisson
// iteration: the equations selected by the three flags (the Poisson
// equation for the potential, the electron and the hole current equations
// for their quasi-Fermi levels) are solved together by the Newton variant
// of "newton-method" on one unknown vector (layout: functionals_coupled.hpp).
// The unselected fields stay as they are and enter as fixed data.
//
// The callbacks of module functionals_newton_coupled: the residual (Poisson
// residual and, per carrier, A(x) Ef - b of the current equation assembled
// afresh), the correction J p = -F (Jacobian of functionals_coupled, solved
// by BiCGSTAB with the Jacobian products and the diagonal preconditioner,
// in 1D by a band LU for one carrier alone, or by the preconditioned
// conjugate gradient on the row-indexed block of one carrier), and the
// gradient J^T F of "Newton-1".
//
// "Newton-1" runs on F itself: its test on max |F| against the residual
// bound, its line search on 1/2 |F|^2. A run whose Newton-1 solve fails by
// an ending of its own (its iteration limit, a stall of its line search or
// of its residual (see stalled), a value that is not a number, the
// round-off stop of its line search) says so once and divides, from then
// on, each row of F by the larger of the bound and the row's rounding floor
// at the start of each solve, that Newton solve again from its start;
// "Newton-2" and "Newton-3" take those weighted rows on every solve. A run
// whose Newton solve with the weighted rows and those BiCGSTAB solves fails
// says so once and solves its corrections from then on with the gathered
// Jacobian instead (correction_solves::gathered), that solve again from its
// start. A correction that BiCGSTAB leaves at its iteration limit is taken
// as it stands, as every correction is: no failure of the Newton.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_current_poisson_coupled {

void current_poisson_coupled(bool poissonl, bool fermi_nl, bool fermi_pl);

// The iterations over which a Newton solve that another means follows and
// that does not halve its largest residual has stalled.
constexpr std::size_t stall_iterations = 50;

// Whether the largest residuals of a Newton solve's iterations, one per
// iteration from its start, have stalled: the smallest of the last
// stall_iterations is not below half the smallest before them. A Newton
// whose line search takes ever smaller steps crawls (the 0.1 V step of a
// 10 um n-Si bar of 504 x 5 x 5 nodes from 9.85e-3 to 9.21e-3 over 90
// iterations, its BiCGSTAB corrections breaking down); one that converges
// halves its residual within fewer iterations, also where it stagnates near
// its rounding floor before it ends there.
bool stalled(std::span<const double> largest);

// Whether the Newton solve of the last call converged (true after a call
// without equations): a solve that ends at its iteration limit or whose line
// search stalls above the rounding floor of its rows has not.
extern bool last_solve_converged;

// The bias step (the driver's step number) that the current-Poisson
// iteration is solving, for the run's messages; none outside a step.
extern std::optional<int> bias_step;

// Whether the run has left the BiCGSTAB solves of its corrections for those
// of the gathered Jacobian, and whether a Newton solve has taken them since
// products_tried was last set false.
extern bool gathered_solves;
extern bool products_tried;
// Whether the run has left Newton-1 on the residual itself for the rows
// weighted by the larger of the bound and their rounding floor, and whether
// a Newton solve has taken the residual itself since raw_rows_tried was
// last set false.
extern bool weighted_rows;
extern bool raw_rows_tried;

// Whether a Newton solve of the present step did not end, with the means it
// finally took, at its residual bound (its test of the residual against
// "coupled-current-poisson-residual", or a start that passes it): it ended
// at its rows' rounding floor or on the change of its unknowns, or failed.
// The current-Poisson iteration sets it false at the start of a step; a
// step that every Newton solve ended at the bound and that a check finds off
// has a bound too loose and takes no other means.
extern bool solves_off_bound;

// "bias step <n>" of bias_step, or "the present step".
std::string step_words();
// Leaves the BiCGSTAB solves for the rest of the run, saying so in a
// warning that begins with `failure` (what failed, and at which step) and
// ends with `then` (what the run does with the step that failed).
void leave_products(const std::string& failure, const std::string& then);
// Leaves Newton-1 on the residual itself for the weighted rows for the rest
// of the run, saying so in the same way.
void leave_raw_rows(const std::string& failure, const std::string& then);
// Gives up the means that a step took and that did not mend it: with
// weighted and gathered the state of weighted_rows and gathered_solves from
// before that step, said once in a warning that names the step (`step`, its
// words) and the means the run takes again for its later steps.
void restore_means(bool weighted, bool gathered, const std::string& step);

} // namespace sq3::mod_current_poisson_coupled

namespace sq3::functionals_newton_coupled {

extern int total_length;
extern bool poissonl, fermi_nl, fermi_pl;
// The rounding floor of each element of the last F.
extern std::vector<double> row_floorv;
// The same floors as an evaluation with level_scale 0 gives them, filled by
// an evaluation at a positive level_scale (empty after one at 0): the level
// scale changes the floors of the current rows alone, never F.
extern std::vector<double> row_floor_unscaledv;

void calculate_functional_coupled(std::span<const double> xv, std::span<double> fv);

// The residual of the current rows of the selected carriers at the present
// potential and levels beyond their rounding floor, per address: the sum
// over the carriers of sign(F) max(0, |F| - floor) for the row F of the
// address and its floor as the Newton tests it, in the unit of the contact
// currents (A/m^2 in 1D, A/m in 2D, A in 3D; the rows' scale divided out) (in 1D every level counted at
// least at k_B T / q). Rows within their floor contribute 0: what remains
// is residual that rounding does not explain, which moves the current of
// the planes between the contacts. Contacts that are defined stay so;
// others are defined for the call and released.
std::vector<double> current_rows_beyond_floor(bool electrons, bool holes);
// One Newton step of the selected equations from the present fields (the
// potential with `poisson`, the levels of the selected carriers): the
// correction J p = -F' for F' the residual beyond its rounding floor,
// sign(F) max(0, |F| - floor) per row with the floors the Newton tests (in
// 1D every level counted at least at k_B T / q), is added to the fields.
// Rows within their floor ask for no change, and so do the Poisson rows
// where poisson_residual is false and the current rows where
// current_residual is false (their unknowns then move only through the
// coupling). Contacts that are defined stay so; others are defined for the
// step and released.
void step_beyond_floor(bool poisson, bool electrons, bool holes, bool poisson_residual,
                       bool current_residual);
// How a correction's linear system is solved. products: the solver of
// "current-poisson-lin-eq-solv" for the simulation's dimension, in 1D
// replaced at every correction (one carrier without the Poisson equation:
// the band LU of its block, "Lapack"; every other combination
// "BiCGSTAB"); BiCGSTAB runs on the products with the Jacobian,
// preconditioned by its diagonal. gathered: where that BiCGSTAB would run,
// the Jacobian gathered into one matrix is solved instead, by its band LU in
// 1D and by BiCGSTAB on its rows, scaled and reordered, preconditioned by
// their band LU or incomplete LU factorisation in 2D and 3D; with
// "PCG_DREM" named, only one carrier alone takes the conjugate gradient.
// The steps of the convergence checks solve gathered: they measure how far
// a step lies from its solution.
enum class correction_solves { products, gathered };

// The Newton correction pv at xv for the residual fv.
void newton_corr_coupled(std::span<double> pv, std::span<const double> xv, std::span<const double> fv,
                         correction_solves solves = correction_solves::products);
void calc_grad_coupled(std::span<const double> xv, std::span<const double> fv, std::span<double> gradv);

// Whether the products solves of the present equations run BiCGSTAB.
bool products_run_bicgstab();

// The solve step of a correction: J p = b with the solver of the name
// (after the 1D choice), the iteration limit and the tolerance; b may be
// overwritten. Returns the status (0 success). A solve that did not meet
// its test (its iteration limit reached, a breakdown) prints the warning
// with the solver's name, its status and residual, and leaves its
// correction as it stands.
int solve_step(std::string name, std::span<double> p, std::span<double> b, int iterations, double tolerance,
               correction_solves solves = correction_solves::products);

// Band LU (LAPACK dgbsv) of the one carrier's 1D block: p := J^-1 b.
void lapack_solver(int n, std::span<double> b, std::span<double> p, int& status);
// The one carrier's current block in row-indexed storage (sa, ija of
// n + 1 + m entries; see the PCG path).
void cnv_tarn_ija(int n, std::vector<double>& sa, std::vector<int>& ija);
// The preconditioned conjugate gradient of the package on that block.
void pcg_drem(int n, std::span<double> p, std::span<double> b, int symmetric, int& iterations,
              double& tolerance, int& status);

void reset();

} // namespace sq3::functionals_newton_coupled
