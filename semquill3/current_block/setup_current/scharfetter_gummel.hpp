// The Scharfetter-Gummel face density of the box current equations.
//
// Along a face between two nodes the current of a carrier is taken constant
// and the electrostatic part of the density's logarithm linear. With ln n =
// a + eta, eta the carrier's quasi-Fermi level in units of k_B T, signed so
// that the density grows with it (+E_Fn beta for electrons, -E_Fp beta for
// holes), the flux n d eta/dx integrated over the face of length h is
//     F h = n2 B(da) - n1 B(-da),   da = ln(n2 / n1) - deta,
// with deta = eta2 - eta1 and the Bernoulli function B(x) = x / (e^x - 1).
// The face density is the density that carries this flux with the level
// difference: F h = n_face deta, so
//     n_face = n1 B(-da) / B(deta) = n2 B(da) / B(-deta).
// With no level difference it is n1 n2 ln(n2 / n1) / (n2 - n1); with equal
// densities and levels it is their density. Its error is second order in h
// where the arithmetic mean of the two densities is first order once the
// density changes by a large factor over a cell (depletion regions).
#pragma once

namespace sq3::scharfetter_gummel {

// B(x) = x / (e^x - 1), 1 at x = 0, for any finite x without overflow.
double bernoulli(double x);

// ln B(x), finite for any finite x.
double log_bernoulli(double x);

// d ln B / dx = 1/x - 1/(1 - e^-x): -1/2 at 0, tends to -1 for large x and
// to 0 for large -x.
double log_bernoulli_slope(double x);

// The face density of two positive end densities n1, n2 (any one unit) and
// the level difference deta = eta2 - eta1 (k_B T units), with its partial
// derivatives at fixed deta: d_n1 = dn_face/dn1, d_n2 = dn_face/dn2 (both
// 1/2 for equal densities and levels), and flux_slope, the derivative of the
// flux n_face deta by deta at fixed end densities (n_face + deta dn_face/
// deta; n_face without a level difference).
struct face_value {
    double density = 0.0, d_n1 = 0.5, d_n2 = 0.5, flux_slope = 0.0;
};
face_value face_density(double n1, double n2, double deta);

// The flux n_face deta = n2 B(da) - n1 B(-da) of the face.
double face_flux(double n1, double n2, double deta);

// The face density of the current equations of carrier "el" (electron true)
// or "hl": the end charge densities rho1, rho2 (C/m^3, their magnitudes)
// and the carrier's levels level1, level2 (J) at the two ends, deta from
// physical_data::betav, the result raised to floor (also when not a
// number). Where an end is 0 or not a number, or the face value is not a
// number, the face takes the mean of the two ends with weights 1/2.
face_value carrier_face_density(double rho1, double rho2, double level1, double level2, bool electron,
                                double floor);
// The same in two parts: the face value before the floor (an end that is not
// a number counts as 0), and the floor applied to it.
face_value unfloored_face_density(double rho1, double rho2, double level1, double level2, bool electron);
face_value raised(face_value v, double floor);

// While a jacobian_scope lives, the face conductances of mode "matrix" of
// the current equations take flux_slope instead of the face density: the
// coupled Newton's blocks by the levels then hold the derivative of the face
// currents at fixed densities (the blocks of the densities' derivatives,
// mode "diffEF", add the rest). The residual is assembled outside a scope.
class jacobian_scope {
  public:
    jacobian_scope();
    ~jacobian_scope();
    jacobian_scope(const jacobian_scope&) = delete;
    jacobian_scope& operator=(const jacobian_scope&) = delete;

  private:
    bool outer_;
};
bool jacobian_conductance();

// The density a face conductance of mode "matrix" takes now.
inline double conducting_density(const face_value& v) {
    return jacobian_conductance() ? v.flux_slope : v.density;
}

} // namespace sq3::scharfetter_gummel
