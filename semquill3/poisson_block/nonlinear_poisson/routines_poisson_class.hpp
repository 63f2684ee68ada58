// What one Newton step of the classical nonlinear Poisson equation
// A phi = b(phi) on the problem store needs: the residual F = A phi - b(phi), the
// gradient J F of 1/2 |F|^2, the correction solving J dx = -F with
// J = A + diag(jacv), jacv = -d b / d phi, and the products,
// preconditioners and linear solvers that the correction uses. Only the
// set-up of the preconditioned conjugate-gradient package is kept between
// calls (see pcg_drem).
#pragma once

#include "numerical_library/farray.hpp"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::routines_poisson_class {

// y = alpha J x + beta y (y not read when beta is 0).
void newt_corr_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y);
// y = alpha A x + beta y.
void poisson_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y);
// Jacobi: z = r / diag(J).
void psolve_jac_non_lin_pois(std::span<double> z, std::span<const double> r);
// The incomplete factor of J on the 3D grid (module miccg3ddv), and its use.
void vorwaertssub_pois3d();
void psolvemiccg_pois3d(std::span<double> z, std::span<const double> r);

// J in row-indexed storage: sa(1..n) the diagonal, sa(n+1) left 0, then the
// stored upper elements in store order (an exact 0 as 1e-20, so the
// structure keeps it); ija(i) the first entry of row i, ija(n+1) one past
// the last. Element i - 1 of each vector is position i.
void cnv_tarn_ija(int n, std::span<double> sa, std::span<int> ija);
// J x = b by the preconditioned conjugate-gradient package (symmetric when
// `symmetric` is nonzero). iterations, tolerance: limit and target in,
// reached out; info 0 or the package's code. A call on the pattern, fill
// limit and kind of the previous one (the Newton steps of one problem)
// keeps the package's ordering and fill pattern and only refactors; any
// other call makes a full set-up.
void pcg_drem(int n, std::span<double> x, std::span<const double> b, int symmetric, int& iterations,
              double& tolerance, int& info);
// J x = b in 1D by LAPACK: "lapack" band (positive definite; a failure falls
// back to the full solver), "lapack-full" symmetric indefinite,
// "lapack-tridiagonal" not built (stops). A periodic device always uses the
// full solver.
void lapack_solver(int n, std::span<const double> b, std::string_view solver, std::span<double> x, int& info);

// The interface and boundary sheet charges a right-hand side takes, zero,
// in the shapes of a d-dimensional grid.
// zero() gives a kept instance these shapes and zeros again, reusing its
// storage, so that the evaluations of a Newton solve allocate nothing anew.
struct charge_work {
    array2<double> interfacedensm;
    array4<double> bnd_sigma_xm, bnd_sigma_ym, bnd_sigma_zm;
    charge_work() = default;
    explicit charge_work(int d) { zero(d); }
    void zero(int d);
};

// b from charge densities by the dimension's right-hand side (mode 0 full,
// 1 derivative form). sigmam: interface charges per face and multiple point;
// s_x, s_y, s_z: sheet charges on the boundary planes.
void right_hand_side_poisson(std::span<const double> rhov, const array2<double>& sigmam,
                             const array4<double>& s_x, const array4<double>& s_y, const array4<double>& s_z,
                             int mode, std::span<double> b);

// The rounding noise of every row of F = A phi - b at phi: a few units in the
// last place of the sizes of the row's terms, sum_j |A_ij phi_j| for A phi and
// at most that plus |F_i| for b.
void residual_noise(std::span<const double> phiv, std::span<const double> f, std::span<double> floorv);
// Adds to floorv the rounding noise of the charge in b that b itself no
// longer shows: in a neutral region the free carriers' charge cancels that of
// the ionised dopants, and the rounding of both stays (sixteen units in the
// last place of twice the dopants' charge). `dopants`, where given, is the
// dopants' charge at phiv as mod_dopant_density::dopant_density gives it.
void charge_noise(std::span<const double> phiv, std::span<double> floorv,
                  std::span<const double> dopants = {});

// The Newton callbacks.
void calc_fct_newt_non_lin_pois(std::span<const double> phiv, std::span<double> f);
// The same with the classical charge of the free carriers at phiv (p - n,
// C/m^3, address by address) written by `carriers`: a caller that holds the
// densities of phiv already gives them, bit for bit those that
// densities::getelectronandholedensity_classic computes. A non-empty
// `dopants` gets the dopants' charge at phiv that the residual took.
void calc_fct_newt_non_lin_pois_with_carriers(
    std::span<const double> phiv, std::span<double> f,
    const std::function<void(std::span<const double>, std::span<double>)>& carriers,
    std::span<double> dopants = {});
void calc_grad_newt_non_lin_pois(std::span<const double> phiv, std::span<const double> f,
                                 std::span<double> g);
void newton_corr_non_lin_pois(std::span<double> dx, std::span<const double> phiv, std::span<const double> f);
// The linear solve of a Newton correction J dx = -f with the solver,
// iteration limit and tolerance of the dimension, once jacv holds the
// diagonal the space charge adds to J (and, for the 3D incomplete factor,
// once it is built). An unconverged correction is reported under the
// routine's name and used only when finite; otherwise the Jacobi step.
void solve_newton_correction(std::string_view routine, std::span<double> dx, std::span<const double> f,
                             bool incomplete_factor_3d);

} // namespace sq3::routines_poisson_class
