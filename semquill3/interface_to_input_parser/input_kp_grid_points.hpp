// The crystal type of a material grid point or quantum cluster and the
// complete 6-band and 8-band k.p sets at a material grid point, at the alloy
// content of the point, in the units of the k.p Hamiltonians: zincblende L, M,
// N+, N-, B scaled by kp_k2_zb / (1e-20 |q|) and Delta_so by kp_k0_zb / |q|;
// wurtzite L, M, N by h2b2m_evaa2, B by kp_k2b_wz / (1e-20 |q|) and the Deltas
// by kp_k0_wz / |q|; E_c, E_v by e0 / |q|; P (eV Angstrom) and S as they are.
// Grid points count from 1 to n_material_points.
#pragma once

#include <string>

namespace sq3::input_kp_parameters {

struct kp_6x6_zb {
    double l = 0, m = 0, nplus = 0, nminus = 0, p = 0, delta_so = 0, e_v = 0;
};
struct kp_6x6_wz {
    double l1 = 0, l2 = 0, m1 = 0, m2 = 0, m3 = 0, n1plus = 0, n1minus = 0, n2plus = 0, n2minus = 0;
    double p1 = 0, p2 = 0, delta1 = 0, delta2 = 0, delta3 = 0, e_v = 0;
};
struct kp_8x8_zb {
    double l = 0, m = 0, nplus = 0, nminus = 0, b = 0, p = 0, s = 0, delta_so = 0, e_c = 0, e_v = 0;
};
struct kp_8x8_wz {
    double l1 = 0, l2 = 0, m1 = 0, m2 = 0, m3 = 0, n1plus = 0, n1minus = 0, n2plus = 0, n2minus = 0;
    double b1 = 0, b2 = 0, b3 = 0, p1 = 0, p2 = 0, s1 = 0, s2 = 0, delta1 = 0, delta2 = 0, delta3 = 0,
           e_c = 0, e_v = 0;
};
struct kane_energies {
    double e_p1 = 0, e_p2 = 0;
    std::string lattice_typec; // "zb" or "wz"
};

// "zb" for model kinds 1 and 2, "wz" for 3 and 4.
std::string getcrystaltype(int i);
// The crystal type shared by every point of quantum cluster num_qc.
std::string get_kp_lattice_type(int num_qc);

kp_6x6_zb get_6x6_kp_zb_parameters(int i);
kp_6x6_wz get_6x6_kp_wz_parameters(int i);
kp_8x8_zb get_8x8_kp_zb_parameters(int i);
kp_8x8_wz get_8x8_kp_wz_parameters(int i);
// E_P1, E_P2 after any rescaling of S; equal for zincblende.
kane_energies getkanematrixelemente_p(int i);

} // namespace sq3::input_kp_parameters
