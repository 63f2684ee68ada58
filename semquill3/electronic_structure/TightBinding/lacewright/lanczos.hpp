// The folded-spectrum Lanczos solver of the stored Hamiltonian: the plain
// Lanczos recurrence on (H - lambda)^2 finds the distances |E - lambda| of
// the ten eigenvalues E nearest the shift parameter.lambda, checked every
// 20th step from step 40 and written to a result file; also the product of
// the stored matrix with a vector, a biconjugate-gradient solver on it and a
// writer of an eigenvector with its layer-resolved density.
#pragma once

#include <array>
#include <complex>
#include <ostream>
#include <span>
#include <string_view>

namespace sq3::lacewright {

// One solve of at most `max_steps` steps: fills parameter.energy and sets
// parameter.test on convergence; the stored matrix is not changed.
// A residual norm below 1e-14 of the first ends the recurrence (the Krylov
// space is exhausted) with a last check on the tridiagonal matrix so far.
void lanczos(int max_steps, std::string_view result_file);
// y = H x with the stored matrix (one triangle or all of it).
void prod_z(std::span<std::complex<double>> y, std::span<const std::complex<double>> x);
// Eigenvalues of the k x k Lanczos matrix: their square roots (a value
// below 0 by rounding counts as 0) into parameter.energy, one line of the
// result file, and the convergence test against the last ten checks.
void eig(std::span<const std::complex<double>> alpha, std::span<const double> beta, int k, bool& converged,
         std::ostream& result);
// Solves H x = b by the unpreconditioned biconjugate-gradient method; status
// -1 for a breakdown, 0 converged, 1 out of iterations.
void zbicg(double shift, std::span<std::complex<double>> x, std::span<const std::complex<double>> b,
           int max_iterations, double tolerance, double& error, int& iterations, int& status);
// Writes v to "vec_<tag>" (a line with the tag, L and C, then the real and
// imaginary part of each element) and the density of its atoms to
// "plot_<tag>" (layer, cell and the summed |v|^2 of the cell's two atoms of
// ten orbitals each, a blank line after each layer), the tag being the
// integer part of 1000 parameter.lambda. L = (j1 - 2) / 2 layers, C =
// (j2 - 1) / 2
// cells; a vector shorter than 20 L C stops the run. Nothing in the engine's
// run calls it.
void plot(std::span<const std::complex<double>> v, int j1, int j2);

} // namespace sq3::lacewright
