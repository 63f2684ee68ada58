// The error function and its relatives in double precision: erf, erfc = 1 - erf and the scaled complement
// erfcx(x) = exp(x^2) erfc(x), which stays representable where erfc underflows. All three come from one set
// of rational Chebyshev approximations on three ranges of |x| (W. J. Cody, Math. Comp. 23 (1969) 631-638), so
// they agree with each other to the last few units in the last place.
#pragma once

namespace semquill {

// erf(x) = 2/sqrt(pi) * integral from 0 to x of exp(-t^2) dt; in [-1, 1].
double erf(const double& x);

// 1 - erf(x), without the cancellation of the subtraction for large x; in [0, 2].
double erfc(const double& x);

// exp(x^2) * erfc(x); 1.79e308 for x < -26.628, where the true value overflows.
double erfcx(const double& x);

// Writes erf(x) for kind 0, erfc(x) for kind 1 and erfcx(x) for kind 2 into result; any other kind is taken
// as 2.
void erf_core(const double& x, double& result, const int& kind);

} // namespace semquill
