// Two material grid points on a 1D line along x, from the shipped database:
// point 1 a substrate material, point 2 a layer (a ternary at a constant
// alloy content), both on the lattice of the substrate, grown along the
// simulation x axis, with the homogeneous ("pseudomorphic") strain model.
// The orientation gives the simulation axes x, y, z as rows in Cartesian
// crystal coordinates; the growth axis is its first row.
#pragma once

#include "../model_solid_theory/strained_point_fixture.hpp"

#include "common/run_state.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/voigt.hpp"

#include <cmath>
#include <string>
#include <utility>

class StrainLayers : public StrainedPointFixture {
  protected:
    using matrix3 = sq3::matrix3;
    static constexpr double gaas_a = 0.565325, gan_a = 0.3189, gan_c = 0.5185; // nm, database

    static matrix3 rows(std::array<double, 3> x, std::array<double, 3> y) {
        const auto unit = [](std::array<double, 3> v) {
            const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            return std::array<double, 3>{v[0] / n, v[1] / n, v[2] / n};
        };
        x = unit(x);
        y = unit(y);
        const std::array<double, 3> z = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                                         x[0] * y[1] - x[1] * y[0]};
        return {{x, y, z}};
    }

    void layers(std::pair<int, std::string> substrate, std::pair<int, std::string> layer, double x,
                std::array<double, 3> lattice, const matrix3& orientation) {
        sq3::run_state::reset_all(); // a test may set up more than one structure
        make_points({std::move(substrate), std::move(layer)}, {1, 2});
        sq3::define_geometry::material_gridv = {1, 2};
        sq3::module_common_masks::mask_domain_to_xyz = {1};
        sq3::dimension::dimensionc = "1D";
        sq3::mod_para_constant::para_constant.assign(1, {});
        sq3::mod_para_constant::para_constant[0].xalloy = x;
        auto& info = sq3::module_type_material_info::material_info;
        info[1].alloy_function_number = 7; // constant
        info[1].alloy_function_instance = 1;
        for (auto& m : info) {
            m.transform_cxyz_to_xyz = orientation;
            m.substrate_lattice_constants = lattice;
            m.interface_vector_in_cxyz = orientation[0];
        }
        sq3::flow_control::no_strain_l = false;
        sq3::flow_control::homogeneous_strain = true;
        sq3::voigt::initializevoigtnotation(sq3::strain_data::map_tensor_to_voigtm);
    }
    void gaas_ingaas(const matrix3& orientation) {
        layers({1, "GaAs"}, {2, "In(x)Ga(1-x)As"}, 0.2, {gaas_a, gaas_a, gaas_a}, orientation);
    }
    void gan_algan(const matrix3& orientation) {
        layers({3, "GaN"}, {4, "Al(x)Ga(1-x)N"}, 0.3, {gan_a, gan_a, gan_c}, orientation);
    }
};
