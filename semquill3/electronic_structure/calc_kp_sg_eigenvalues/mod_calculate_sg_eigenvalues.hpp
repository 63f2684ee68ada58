// Lowest (electrons) or highest (holes) eigenstates of one single-band
// Schroedinger equation: one quantum cluster, carrier, equation, degeneracy
// and k vector. Eigenvalues in eV; wave function j in column j, normalised.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_calculate_sg_eigenvalues {

void calculate_sg_eigenvalues(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                              std::string_view chargeC, std::span<const double> phiV, double kx, double ky,
                              double kz, std::span<const std::string> boundary_conditionsC,
                              std::span<double> eigenvaluesV,
                              farray<std::complex<double>, 2>& eigenfunctionsM);

} // namespace sq3::mod_calculate_sg_eigenvalues
