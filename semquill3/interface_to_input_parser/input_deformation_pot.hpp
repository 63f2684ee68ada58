// Valence-band deformation potentials of a material grid point as the seven
// coefficients l1, l2, m1, m2, m3, n1, n2 of the 3x3 strain Hamiltonian, and
// the conduction-band absolute deformation potentials a_c (perpendicular,
// perpendicular, parallel to the c axis; zincblende: three copies of band 1's
// value), all in the k.p energy scale (eV times kp_k0_zb or kp_k0_wz over |q|).
#pragma once

#include <array>

namespace sq3::input_deformation_pot {

struct deformation_coefficients {
    double l1 = 0, l2 = 0, m1 = 0, m2 = 0, m3 = 0, n1 = 0, n2 = 0;
    std::array<double, 3> a_c{};
};

deformation_coefficients get_deformation_pot_vb(int i);

// The conversion itself, for a material of crystal "zb" or "wz": acb and uvb
// in eV, a_v in eV (zincblende only), s the k.p energy scale. A stop on the
// values of `material` (from 1; 0 for none) names where they stand.
deformation_coefficients deformation_coefficients_of(const char* crystal, const double* acb, int n_acb,
                                                     const double* uvb, int n_uvb, double a_v, double s,
                                                     int material = 0);

} // namespace sq3::input_deformation_pot

namespace sq3 {
using input_deformation_pot::get_deformation_pot_vb;
} // namespace sq3
