// Derivative-free minimisation by the Nelder-Mead simplex method, with an
// optional quadratic-surface fit about the minimum that estimates the inverse
// information (covariance) matrix, and the packed symmetric-matrix routines
// that fit uses.
//
// Points are n_par 64-bit reals. A parameter with a zero initial step is held
// fixed. Packed symmetric storage keeps the lower triangle of an n x n matrix
// row by row in n(n+1)/2 reals: element (i, j), j <= i, counted from 1, is at
// position i(i-1)/2 + j.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <vector>

namespace sq3::nelder_mead {

// The objective: sets value to the function value at point.
using objective_fn = std::function<void(std::span<const double> point, double& value)>;

// Fault codes of minim.
inline constexpr int fault_converged = 0;
inline constexpr int fault_budget_spent = 1;
inline constexpr int fault_not_positive = 2;
inline constexpr int fault_no_parameters = 3;
inline constexpr int fault_bad_test_interval = 4;
// The fit stage could not spread a vertex far enough for the function to rise
// by fit_excess (a function flat about the minimum): no surface was fitted,
// the point and value are those of the converged simplex.
inline constexpr int fault_fit_flat = 5;

// Doublings of one vertex's distance from the centroid before the fit stage
// gives up on reaching fit_excess.
inline constexpr int max_spreading_doublings = 64;

// Minimises objective over par_v. See the fault codes above; on return par_v
// holds the centroid of the final simplex in its varied coordinates and the
// exact start values in its fixed ones, f_final the objective there. step_v is
// halved in place at every restart after a failed fit. var_v receives the
// diagonal of the inverse information matrix after a completed fit.
void minim(std::span<double> par_v, std::span<double> step_v, int n_par, double& f_final, int max_eval,
           int print_ctl, double stop_tol, int test_every, int fit_ctl, double fit_excess,
           std::span<double> var_v, const objective_fn& objective, int& fault);

// Work storage of one minimisation, sized by n_par when minim starts.
struct minim_work {
    explicit minim_work(int n_par);
    int n_par;
    int nv = 0;                // number of varied parameters
    std::vector<double> g;     // simplex, (n_par+1) rows of n_par; later the directions Q
    std::vector<double> h;     // vertex values; later the fit's work vector y
    std::vector<double> pbar;  // centroid C
    std::vector<double> pstar; // reflected point R
    std::vector<double> pstst; // trial point T
    std::vector<double> d;     // midpoint values, then first-derivative estimates
    std::vector<double> b;     // packed: second derivatives, their inverse, the information matrix
    std::vector<double> v;     // packed: inverse information matrix, then correlations
    std::vector<double> p;     // minimum of the fitted surface
    std::vector<double> acc;   // accuracy bounds of syminv
    int rank = 0;
    double ymin = 0.0;
    double& vertex(int i, int j) { return g[static_cast<std::size_t>((i - 1) * n_par + (j - 1))]; }
};

enum class fit_outcome { completed, restart, abandoned };

// The fit stage: fits a quadratic surface to the values at the vertices of the
// simplex in work (and at the midpoints of its edges) about the centroid
// par_v with value f_final. Evaluations are added to neval. completed: var_v
// written, fault set by the last inversion (0 or 2); restart: the fitted
// second-derivative matrix is not positive semi-definite (fault 2); abandoned:
// a vertex could not be spread to fit_excess (fault 5, a message printed).
fit_outcome fit_stage(minim_work& work, std::span<const double> par_v, double f_final,
                      std::span<const double> step_v, double fit_excess, int print_ctl,
                      const objective_fn& objective, int& neval, std::span<double> var_v, int& fault);

// Cholesky factor L L^T = A of a packed symmetric positive semi-definite
// matrix of the given order; zero pivots are allowed and counted in nullity.
// fault: 0 success, 1 order < 1, 2 not positive semi-definite. factor_out may
// be the storage of packed_in.
void chola(std::span<const double> packed_in, int order, std::span<double> factor_out, int& nullity,
           int& fault, double& acc_max, std::span<double> acc_v);

// Inverse of a packed symmetric positive semi-definite matrix; for a singular
// one the generalised inverse whose rows and columns of the zero pivots are
// zero. inverse_out may be the storage of packed_in.
void syminv(std::span<const double> packed_in, int order, std::span<double> inverse_out,
            std::span<double> work_v, int& nullity, int& fault, double& acc_max);

// Prints the lower triangle of a packed matrix in strips of six columns.
void print_tri_matrix(std::span<const double> packed_in, int order, std::ostream& out_unit);

} // namespace sq3::nelder_mead
