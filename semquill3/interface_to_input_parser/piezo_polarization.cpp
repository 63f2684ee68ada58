/*
 * Computes a polarization vector in crystal axes from strain and material constants, and for the
 * xyz variant rotates it into simulation axes. Both per-point functions go through
 * crystal_polarization, which locates the point, fetches the constants at its alloy content and
 * hands them with the strain to piezo_polarization_of_strain. Only the xyz variant consults the
 * second-order control; the cxyz variant passes false, so the two can differ by more than the
 * rotation.
 */
#include "interface_to_input_parser/piezo_polarization.hpp"

#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "strain/strain_tensor_access.hpp"

#include <string>

namespace sq3 {

// Of the off-diagonal strains only the upper triangle is read, so eps has to be symmetric.
std::array<double, 3> piezo_polarization_of_strain(bool wurtzite, const std::vector<double>& e,
                                                   const std::array<double, 3>& b,
                                                   const std::array<std::array<double, 3>, 3>& eps,
                                                   bool second_order) {
    const double e11 = eps[0][0], e22 = eps[1][1], e33 = eps[2][2];
    // These are tensor shears; the factors 2 below make them engineering shears. With e14 = 0.5
    // and e23 = 0.01, p[0] = 2 * 0.5 * 0.01 = 0.01.
    const double e23 = eps[1][2], e13 = eps[0][2], e12 = eps[0][1];
    std::array<double, 3> p{};
    if (wurtzite) {
        const double c33 = e[0], c31 = e[1], c15 = e[2];
        p = {2 * c15 * e13, 2 * c15 * e23, c31 * (e11 + e22) + c33 * e33};
        return p; // no second-order terms
    }
    const double e14 = e[2];
    p = {2 * e14 * e23, 2 * e14 * e13, 2 * e14 * e12};
    if (second_order) {
        const double b114 = b[0], b124 = b[1], b156 = b[2];
        // The three lines are cyclic permutations of one another. The factor 4 comes from a
        // product of two shears, each carrying its own factor 2.
        p[0] += 2 * b114 * e11 * e23 + 2 * b124 * e23 * (e22 + e33) + 4 * b156 * e12 * e13;
        p[1] += 2 * b114 * e22 * e13 + 2 * b124 * e13 * (e11 + e33) + 4 * b156 * e12 * e23;
        p[2] += 2 * b114 * e33 * e12 + 2 * b124 * e12 * (e11 + e22) + 4 * b156 * e13 * e23;
    }
    return p;
}

namespace {

// The polarization of point i in crystal axes, linear terms and, when asked,
// the second-order ones; `material` gets the point's material.
std::array<double, 3> crystal_polarization(std::string_view routine, int i, bool second_order,
                                           int& material) {
    const auto p = material_point::locate(routine, i);
    material = p.material;
    const auto e = mod_piezo_constants::piezo_constants(p.material, p.x);
    // Both crystal branches of the formula read e[2].
    if (e.size() < 3)
        stop("Error " + std::string(routine) + ": the piezoelectric constants of material " + p.name +
             " have fewer than three entries.");
    const auto b = mod_piezo_constants::getpiezoconstantssecondorder(p.material, p.x);
    const bool wurtzite = p.kind == 3 || p.kind == 4;
    return piezo_polarization_of_strain(wurtzite, e, b, getstraintensor_cxyz(i), second_order);
}

} // namespace

} // namespace sq3

namespace sq3::mod_piezo_polarization_xyz {

std::array<double, 3> piezo_polarization_xyz(int i) {
    int n = 0;
    const auto pc = crystal_polarization("piezo_polarization_xyz", i, control_numeric::piezosecondorderl, n);
    // n is at least 1 here, because a point without a material has already stopped the run.
    const auto& t =
        module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].transform_cxyz_to_xyz;
    std::array<double, 3> p{};
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = 0; k < 3; ++k)
            p[j] += t[j][k] * pc[k];
    return p;
}

} // namespace sq3::mod_piezo_polarization_xyz

namespace sq3::mod_piezo_polarization_cxyz {

std::array<double, 3> piezo_polarization_cxyz(int i) {
    int n = 0;
    return crystal_polarization("piezo_polarization_cxyz", i, false, n);
}

} // namespace sq3::mod_piezo_polarization_cxyz
