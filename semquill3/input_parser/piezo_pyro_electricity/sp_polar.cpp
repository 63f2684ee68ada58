/*
 * Gives the pyroelectric polarization of a material, first in Cartesian crystal axes and then in
 * simulation axes. sp_polar reads or interpolates the wurtzite values and leaves zincblende at
 * zero; sp_polar_xyz turns its result with the matrix stored for the material, which must
 * therefore have been set beforehand.
 */
#include "input_parser/piezo_pyro_electricity/sp_polar.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

namespace sq3 {

namespace bp = band_parameters;

namespace {

// The first three values of a pyro-polarization list, with a located stop
// when the database gave fewer.
double first3(int n, const std::vector<double>& v, int i, const char* list) {
    if (v.size() < 3) bp::undefined_number("sp_polar", n, list, 3, "the list holds fewer than 3 values");
    return v[static_cast<std::size_t>(i)];
}

} // namespace

std::array<double, 3> sp_polar(int n, const bp::alloy_content& alloyc) {
    std::array<double, 3> p{};
    const int kind = bp::model_kind(n);
    if (kind == 3) {
        // The cast to the wurtzite type is valid because kind 3 was tested just before.
        const auto& r = static_cast<const type_binary_wz_dflt&>(bp::binary_of(n));
        for (int i = 0; i < 3; ++i)
            p[i] = first3(n, r.pyro_polarization, i, "pyro-polarization value");
    } else if (kind == 4) {
        const auto& t = bp::ternary_wz_of(n);
        const double x = bp::alloy_x("sp_polar", n, alloyc);
        for (int i = 0; i < 3; ++i)
            p[i] = materialinterpolation::interpolateinclbowing(
                x, first3(n, t.binary_x.pyro_polarization, i, "pyro-polarization value of binary(x)"),
                first3(n, t.binary_1mx.pyro_polarization, i, "pyro-polarization value of binary(1-x)"),
                first3(n, t.bow_pyro_polarization, i, "bow-pyro-polarization value"));
    } else if (kind != 1 && kind != 2) {
        bp::unknown_model("sp_polar", "Can`t use material model - not implemented yet.");
    }
    // Comes after the reading, so a list that is too short ends the run even when the constants
    // are switched to zero.
    if (control_numeric::pyroconstantszerol) p = {0, 0, 0};
    return p;
}

std::array<double, 3> sp_polar_xyz(int n, const bp::alloy_content& alloyc) {
    const int kind = bp::model_kind(n);
    // Kinds above 4 are reported here; those below 1 are caught in sp_polar.
    if (kind > 4) {
        bp::trouble_banner("sp_polar_xyz");
        out::print({"Unknown material model number - not implemented yet."});
        out::print({"No. = ", kind});
        stop();
    }
    const auto p = sp_polar(n, alloyc);
    // Material numbers start at 1, the records at 0.
    const auto& t =
        module_type_material_info::material_info[static_cast<std::size_t>(n - 1)].transform_cxyz_to_xyz;
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i] += t[i][j] * p[j];
    // A polarization (0, 0, -0.03) along the third crystal axis becomes -0.03 times the third
    // column of t; if that column is (1, 0, 0), the result is (-0.03, 0, 0).
    return r;
}

} // namespace sq3
