// Console reports of a run of the contour-integral eigensolver: the
// explanation of a non-zero return code (which ends the run) and the summary
// of a successful run.
#pragma once

#include "numerical_library/FEAST/feast_interface.hpp"

#include <complex>
#include <span>
#include <string_view>

namespace sq3::feast_solver {

// Prints nothing for info = 0. Otherwise prints " FEAST OUTPUT: info = ",
// the lines of the code and stops the run, the warnings included. A
// non-empty `advice` is printed as one more line before the stop: what the
// caller's input changes to get past the code; a non-empty `place` after
// it: where the input sets what the advice names.
void feast_errormessage(int info, int N, double Emin, double Emax, int loop, int M0, int M,
                        const feast::fpm_array& feastparam, std::string_view advice = {},
                        std::string_view place = {});

// For info = 0: the search interval and the count found / subspace size;
// with details also the loops, the trace of all M eigenvalues, its relative
// error and the first 30 eigenvalues with residuals and the first two
// components of their vectors (N rows, column-major). Nothing for info /= 0.
void feast_printresults_r(int info, bool details, int loop, int M0, int M, double Emin, double Emax,
                          double epsout, std::span<const double> eigenvalues,
                          std::span<const double> eigenvectors, std::span<const double> residuals);
void feast_printresults_c(int info, bool details, int loop, int M0, int M, double Emin, double Emax,
                          double epsout, std::span<const double> eigenvalues,
                          std::span<const std::complex<double>> eigenvectors,
                          std::span<const double> residuals);

} // namespace sq3::feast_solver
