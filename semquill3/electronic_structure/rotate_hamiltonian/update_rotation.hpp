// The rotation and strain tables of one point of a k.p Hamiltonian: for a
// node of the physical grid (finite-difference discretization) or a material
// grid point (bulk k.p), the rotation of the point's material from crystal to
// calculation axes, the coefficient tables of the k.p parameters, the rotated
// crystal-field and spin-orbit terms and the valence-band strain block.
//
// Every call recomputes all tables from scratch into the caller's record, so
// callers that assemble on several threads keep one record per thread.
// Delta1 is the crystal-field splitting, Delta2 and Delta3 the spin-orbit
// parameters of the point's k.p set, in the k.p energy scale.
#pragma once

#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"

namespace sq3::mod_update_rotation {

struct kp_rotation_tables {
    matrix3 rotm{};
    mod_setup_rot_kp::cmatrix3 strainhamiltonianvb_3x3m{};
    matrix3 cryssplit_wurm{};
    mod_setup_rot_kp::cmatrix6 rotationspin_wurm;
    mod_setup_rot_kp::hvv_table rotation_hvv_kikjv;
    mod_setup_rot_kp::hcv_kikj_table rotation_hcv_kikjv;
    mod_setup_rot_kp::hcv_ki_table rotation_hcv_kiv;
};

// rotm and the three coefficient tables of material n.
void updaterotationmaterialnumber(int n, kp_rotation_tables& t);
// All seven outputs at node (i, j, k); a node outside the grid stops the run
// before its material is looked up.
void updaterotation_kp_strain(int i, int j, int k, double delta1, double delta2, double delta3,
                              kp_rotation_tables& t);
// All seven outputs at material grid point i (1 .. n_material_points, else
// the run stops before anything is computed).
void updaterotation_kp_strain_i_mat(int i, double delta1, double delta2, double delta3,
                                    kp_rotation_tables& t);

} // namespace sq3::mod_update_rotation
