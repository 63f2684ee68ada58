// Integrals of a function tabulated on an equidistant grid against the Cauchy
// kernel 1/(x0 - x), the two halves of the Kramers-Kronig transform of the
// optical absorption: for each grid point j it adds green at x(j) and
// green_reg at -x(j) and multiplies by 1/pi.
#pragma once

#include <span>

namespace sq3::kramers_kronig {

// Principal value of the integral of f(x)/(x(j) - x) over the table of n
// points of spacing h (j from 1). The five-point stencil around the singular
// point needs 3 <= j <= n - 2; another j stops the run (an n this small that
// no panel fits gives 0).
void green(double& result, std::span<const double> f, std::span<const double> x, double h, int n, int j);

// Integral of f(x)/(x0 - x) over the table by composite Simpson, for x0
// outside the open range (x(1), x(n)); x0 inside it stops the run.
void green_reg(double& result, std::span<const double> f, std::span<const double> x, double h, int n,
               double x0);

} // namespace sq3::kramers_kronig
