/*
 * Fills a caller's table record for one grid node or material point in a fixed order: index check,
 * material lookup, rotation with its coefficient tables, splittings, then strain. All later steps
 * read the rotation stored in the record by the first one.
 */
#include "electronic_structure/rotate_hamiltonian/update_rotation.hpp"

#include "common/stop.hpp"
#include "electronic_structure/strain_for_kp/set_strain_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/grid/define_geometry.hpp"

namespace sq3::mod_update_rotation {

namespace rk = mod_setup_rot_kp;

namespace {

// Uses t.rotm as it stands, so the rotation of the right material must already be in the record.
void splittings(double delta1, double delta2, double delta3, kp_rotation_tables& t) {
    t.cryssplit_wurm = rk::setup_crystalsplit_wurm(t.rotm, delta1);
    t.rotationspin_wurm = rk::setup_rotationspin_wurm(t.rotm, delta2, delta3);
}

} // namespace

// Leaves the splitting and strain members untouched; after a direct call they still hold what the
// record had before.
void updaterotationmaterialnumber(int n, kp_rotation_tables& t) {
    t.rotm = rotations::rotate_crystal2calculation_new(n);
    t.rotation_hvv_kikjv = rk::setup_rotationcoeffm(t.rotm);
    t.rotation_hcv_kikjv = rk::setup_rotationcondm(t.rotm);
    t.rotation_hcv_kiv = rk::setup_rotation_p_m(t.rotm);
}

void updaterotation_kp_strain(int i, int j, int k, double delta1, double delta2, double delta3,
                              kp_rotation_tables& t) {
    // The check must precede the lookup below, which uses the three indices to address the
    // material array.
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3)
        stop("Error GetStrainHvvPhysGridPoint: Index out of range.");
    updaterotationmaterialnumber(gitter::mat_numberv(gitter::addressm(i, j, k)), t);
    splittings(delta1, delta2, delta3, t);
    t.strainhamiltonianvb_3x3m = set_strain_mat::getstrainhvvphysgridpoint(i, j, k, t.rotm);
}

void updaterotation_kp_strain_i_mat(int i, double delta1, double delta2, double delta3,
                                    kp_rotation_tables& t) {
    if (i < 1 || i > define_geometry::n_material_points)
        stop("Error UpdateRotation_kp_strain_i_mat: Index out of range.");
    // Material points map to their material number through a list counted from 1, without the node
    // address used above.
    updaterotationmaterialnumber(at1(define_geometry::material_gridv, i), t);
    splittings(delta1, delta2, delta3, t);
    t.strainhamiltonianvb_3x3m = set_strain_mat::getstrainhvvmaterialpoint(i, t.rotm);
}

} // namespace sq3::mod_update_rotation
