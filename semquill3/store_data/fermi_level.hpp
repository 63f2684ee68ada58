// Quasi-Fermi levels on the solution unknowns: fermi_nv (electrons) and
// fermi_pv (holes), one value per unknown 1 .. gitter::lengvecv, in J like
// the band edges. The program driver creates them with the other run-wide
// fields; the ionised-dopant densities and the carrier densities read them.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <vector>

namespace sq3::fermi_level {

extern array1<double> fermi_nv, fermi_pv;
// Equilibrium Fermi level of the device, in J; the contacts of the output
// step are pinned to it.
extern double fermi_equilibrium;

// The Fermi levels attached to the single-band states: per carrier (element
// 0 electrons, 1 holes), quantum cluster and single-band equation,
// fermim(degeneracy entry, eigenvalue, quantum grid point).
struct fermi_sg_states {
    array3<double> fermim; // (num_deg, num_ev, G)
};
struct fermi_sg_diff_en {
    std::vector<fermi_sg_states> sgv;
};
struct sg_fermi_charge {
    std::vector<fermi_sg_diff_en> qcv;
};

extern std::array<sg_fermi_charge, 2> fermi_sgchargev;

// The Fermi levels attached to the k.p states: per carrier and quantum
// cluster, fermim(boundary-condition set, eigenvalue, quantum grid point);
// created only for a carrier that the cluster treats with k.p.
struct fermi_kp_states {
    array3<double> fermim; // (num_bc_sets, num_max_ev, G)
};
struct kp_fermi_charge {
    std::vector<fermi_kp_states> qcv;
};

extern std::array<kp_fermi_charge, 2> fermi_kpchargev;

void reset();

} // namespace sq3::fermi_level
