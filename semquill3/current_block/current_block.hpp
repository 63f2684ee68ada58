// The current block: the electron and hole current-continuity equations
// solved for the quasi-Fermi levels while the electrostatic potential stays
// fixed. An outer loop (block iterations) refreshes the net recombination
// rates; inside it a linear loop recomputes the levels of each carrier (by
// direct integration in 1D, or by solving the discretized equation with a
// banded Cholesky solve in 1D or conjugate gradients), under-relaxes them
// and installs them in fermi_nv and fermi_pv (setnewfermilevel). The
// discretized matrices evaluate the recombination at every assembly; the
// integration reads the net rates, which are refreshed before every linear
// iteration but the first of a block iteration.
//
// The settings are those of control_numeric for the simulation's dimension:
// "current-problem" (method), "current-problem-iterations" and "-residual"
// (linear loop), "current-problem-cg-iterations" and "-cg-residual",
// "current-block-iterations-Fermi", "-residual-Fermi" and
// "-relaxation-Fermi". Residuals are relative squared changes
// (generalmath::getresidual).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3 {
class band_cholesky;
}

namespace sq3::current_block {

// The settings of the current problem: the method and the controls of its
// loops, whether the input gave the relaxation (3D has no such flag), and
// whether a 1D integration takes its levels unrelaxed while their change
// shrinks (the tight solve of the checks' probe).
struct settings {
    std::string method;
    int iterations = 0;
    double residual = 0.0;
    int cg_iterations = 0;
    double cg_residual = 0.0;
    int block_iterations = 0;
    double block_residual = 0.0;
    double relaxation = 0.0;
    bool relaxation_given = false;
    bool unrelaxed_while_shrinking = false;
};

// The settings of control_numeric for dimension dim; another dimension
// ends the run with an error that names `routine`.
settings settings_of(int dim, std::string_view routine);

// Solves the current problem at the present potential; leaves new levels,
// new rates in current::gen_rec_elv/hlv and generationmaterialgridv, and in
// 1D the cells' current densities in current_1d.
void solve_current_problem();
// The same with settings s in place of those of control_numeric (the
// conjugate gradients' limit and bound stay those of control_numeric).
void solve_current_problem(const settings& s);

// One linear solve of the discretized equation of carrier "el" or "hl" with
// method "solve-for-fermi-1" (1D banded Cholesky) or "solve-for-fermi-2"
// (conjugate gradients): fermiv (lengvecv entries) receives the new level
// (J) of every address. With exponential (the conjugate gradients of any
// dimension, the 1D banded Cholesky), the equation is solved in the
// exponential variable of the level, whose solution is the same level
// equation's but settles in fewer iterations of solve_current_problem;
// where that does not apply, the level is solved for as without.
void calculate_new_fermi_disc_fermi(std::string_view chargec, std::string_view currentproblemc,
                                    std::span<double> fermiv, bool exponential = false);

// The banded Cholesky solve (two superdiagonals) of the 1D current-block
// store of order n: b is overwritten, x receives the solution. A LAPACK
// failure ends the run.
void lapack_solver(int n, std::span<double> b, std::span<double> x);

// The box solves of a run take the levels themselves, relaxed, and in 2D
// and 3D conjugate gradients preconditioned by the diagonal. Where a bias
// step did not converge so, the run may take another means for its later
// solves: first, in 2D and 3D where the band of the equations, its nodes
// reordered, is narrow, the complete factor of the band as the
// preconditioner; then, in 2D without a generation and without a relaxation
// in the input, the exponential variable of the levels. take_other_means
// takes the next one and gives the means left and the one taken in words;
// nothing where none is left.
struct other_means {
    std::string left, taken;
};
std::optional<other_means> take_other_means();

// Makes the complete factor of the band of the present current-block store
// for the preconditioner of a solve after the switch to it; false where the
// matrix has none (it is not positive definite), and the solve then takes
// the diagonal, which the run says once. Tests may put another in.
extern bool (*factor_store_band)(band_cholesky& factor);

// The means taken so far, and the same put back: a step that stays listed
// with the means it took gives them up for the later steps.
struct means_state {
    bool band_factor = false, exponential = false;
};
means_state means();
void restore_means(const means_state& m);

// Refreshes generationmaterialgridv, the quantum-state rate records and the
// net rates gen_rec_elv and gen_rec_hlv (recombination minus generation) of
// every address.
void updaterecombinationrate();

} // namespace sq3::current_block
