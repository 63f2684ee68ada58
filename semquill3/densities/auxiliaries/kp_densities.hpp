// k.p quantum densities at a point of a quantum cluster. Not part of this
// build: kp_dens ends the run.
#pragma once

#include <string_view>

namespace sq3::kp_densities {

struct kp_density {
    double density = 0.0;    // |q| times the density, or its derivative (deriv 1)
    double background = 0.0; // the full-band background charge (one-dimensional devices)
};

// All k.p bands of cluster num_qc at local point iqc; num_ev 0 sums all
// states; delta (V) lowers every level; spinc "BothSpin", "Spin_Up_" or
// "SpinDown".
[[noreturn]] kp_density kp_dens(std::string_view chargec, int num_qc, int num_ev, int iqc, double delta,
                                std::string_view spinc, int deriv);

} // namespace sq3::kp_densities
