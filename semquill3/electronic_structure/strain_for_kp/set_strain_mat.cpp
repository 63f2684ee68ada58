/*
 * Builds the 3x3 strain Hamiltonian of the valence band for a rotation r from the local strain
 * tensor and deformation potentials. A material point reads both under its own index, while a node
 * of the physical grid first averages the potentials of the cells around it. Both paths check
 * their indices before the lookups and end in the same routine of mod_setup_rot_kp.
 */
#include "electronic_structure/strain_for_kp/set_strain_mat.hpp"

#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "strain/strain_tensor_access.hpp"

#include <array>
#include <span>

namespace sq3::set_strain_mat {

namespace {

strain_coefficients coefficients(const input_deformation_pot::deformation_coefficients& d) {
    return {d.l1, d.l2, d.m1, d.m2, d.m3, d.n1, d.n2};
}

} // namespace

cmatrix3 getstrainhvvmaterialpoint(int i, const matrix3& r) {
    if (i < 1 || i > define_geometry::n_material_points)
        stop("Error GetStrainHvvMaterialPoint: Index out of range.");
    const auto c = coefficients(get_deformation_pot_vb(i));
    return mod_setup_rot_kp::getstrainhamiltonianvb3x3(getstraintensor_cxyz(i), c, r);
}

strain_coefficients getdeformationpotentials(int i, int j, int k) {
    // Two cells meet at a node in 1D, four in 2D and eight in 3D, so the span passed on covers the
    // first n_oct places of the array.
    const int n_oct = 1 << module_common_masks::domain_dimension;
    std::array<int, 8> cells{};
    structure_functions::getmaterialgridnumofoctants(
        i, j, k, std::span<int>(cells.data(), static_cast<std::size_t>(n_oct)));
    strain_coefficients s;
    for (int o = 0; o < n_oct; ++o) {
        const auto c = coefficients(get_deformation_pot_vb(cells[static_cast<std::size_t>(o)]));
        s.l1 += c.l1;
        s.l2 += c.l2;
        s.m1 += c.m1;
        s.m2 += c.m2;
        s.m3 += c.m3;
        s.n1 += c.n1;
        s.n2 += c.n2;
    }
    // The weights are equal whatever the cell sizes: l1 of 1, 1, 3 and 3 in 2D sums to 8 and gives
    // 8 x 0.25 = 2.
    const double w = 1.0 / n_oct;
    return {s.l1 * w, s.l2 * w, s.m1 * w, s.m2 * w, s.m3 * w, s.n1 * w, s.n2 * w};
}

cmatrix3 getstrainhvvphysgridpoint(int i, int j, int k, const matrix3& r) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3)
        stop("Error GetStrainHvvPhysGridPoint: Index out of range.");
    const auto c = getdeformationpotentials(i, j, k);
    return mod_setup_rot_kp::getstrainhamiltonianvb3x3(getstrain_on_phys_grid_cxyz(i, j, k), c, r);
}

} // namespace sq3::set_strain_mat
