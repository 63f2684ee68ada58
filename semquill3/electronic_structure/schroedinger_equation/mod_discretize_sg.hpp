// Finite-difference row of the single-band operator with a full inverse-mass
// tensor, sum_ij (k_i - i d_i) (1/m)_ij (k_j - i d_j) hbar^2/2m0 + V, at one
// point of a 2D or 3D quantum cluster, multiplied by the row scale Y (the
// product of the spacing sums, Angstrom). Peierls phases enter the couplings;
// "neu" faces drop their second-derivative term, "per" axes wrap around.
//
// Entry order (offsets along x, y, z): 1 (0,0,-1), 2 (0,-1,0), 3 (-1,0,0),
// 4 the point, 5 (+1,0,0), 6 (0,+1,0), 7 (0,0,+1), 8 (-1,-1,0), 9 (+1,-1,0),
// 10 (-1,+1,0), 11 (+1,+1,0), 12 (-1,0,-1), 13 (+1,0,-1), 14 (-1,0,+1),
// 15 (+1,0,+1), 16 (0,-1,-1), 17 (0,+1,-1), 18 (0,-1,+1), 19 (0,+1,+1).
// The terms linear in K of the mixed derivatives are central differences
// with opposite signs on the two sides, so the assembled matrix is Hermitian
// with a real diagonal for any tensor and K.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace sq3::mod_discretize_sg {

struct sg_row {
    std::array<std::complex<double>, 19> coefficients{};
    std::array<int, 19> neighbours{}; // local numbers in the cluster, 0 for none
    double diagonal_factor = 0;       // 1 / sqrt(Y)
    double potential_energy = 0;      // eV
};

sg_row get_differential_sg(int i_qc, int num_qc, std::string_view chargeC, int num_sg, int num_deg, double kx,
                           double ky, double kz, std::span<const double> phi);

} // namespace sq3::mod_discretize_sg
