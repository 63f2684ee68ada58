// Box-integration (finite-volume) row of the single-band operator with a
// full inverse-mass tensor at one point of a quantum cluster: each of the
// 2^dim octants of the point's control box carries the band edge and tensor
// of its own cell. The 27 coefficients are indexed by the offsets
// (i1, i2, i3) in {-1, 0, 1}^3, x fastest (position 13 + i1 + 3 i2 + 9 i3).
// The cluster's periodicity is read from mod_box_int_routines.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace sq3::discretize_sg_box {

// Running band-edge extreme of the cluster being assembled: the lowest for
// electrons, the highest for holes; the assembly sets its start value.
extern double edge_sb;
void reset();

struct box_row {
    std::array<std::complex<double>, 27> coefficients{};
    double diagonal_factor = 0; // 1 / sqrt(box volume)
};

box_row get_differential_sg_box(int i_qc, int num_qc, std::string_view chargeC, int num_sg, int num_deg,
                                const std::array<double, 3>& k, std::span<const double> phi);

} // namespace sq3::discretize_sg_box
