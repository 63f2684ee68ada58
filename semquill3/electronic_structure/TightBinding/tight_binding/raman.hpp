// First-order Raman intensity of a nanostructure in the phonon-confinement
// picture: I(omega) sums over a grid of reduced phonon wave vectors q in
// [-1, 1] a Lorentzian of natural linewidth Gamma0 centred at the dispersion
// w(q) = sqrt(A + B cos(q pi/2)), weighted by the confinement factor C^2(q)
// of the sample's shape and size and by 4 pi q^2. Wavenumbers are in m^-1.
// Input "RamanSpectrum_1st_order.dat" (namelist groups &sample, &wavenumber,
// &wavevector, &natural_linewidth, &phonon_dispersion); the spectrum goes to
// "I_omega.dat" in the working directory.
#pragma once

#include <string>

namespace sq3::mod_raman {

namespace ramanparameters {
extern double l, a0;
extern std::string shapec;
extern double w_min, w_max;
extern int w_grid;
extern double q_min, q_max;
extern int q_grid;
extern double gamma0;
extern double a, b;
extern double dw, dq;
} // namespace ramanparameters

// w(q) in m^-1; |q| > 1 stops the run.
double phonondispersioncurve(double q, double a, double b, bool report);
// The confinement weight of the shape ("sphere", "thin_film").
double c_squared(double q, double a0, double l, const std::string& shape);
// The imaginary error function, from its power series (31 terms).
double erfi(double x);
// I(omega) with the parameters of the run.
double i_omega(double omega);

// The whole flow scheme.
void raman();

} // namespace sq3::mod_raman
