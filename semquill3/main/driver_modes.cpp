#include "main/driver_modes.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/out_in.hpp"

#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace sq3::main_program {

using fortran_text::trim;

void temperature_series(int& /*sweep_step*/) {
    not_available("temperature_series");
}
void temperature_table_step(int /*scheme*/, int& /*sweep_step*/, int /*outer_step*/) {
    not_available("temperature_table_step");
}
void potential_with_field(int /*scheme*/, int& /*sweep_step*/) {
    not_available("potential_with_field");
}
void electrolyte_mode(int /*scheme*/, int& /*sweep_step*/) {
    not_available("electrolyte_mode");
}
void fermi_level_mode(int /*scheme*/, int& /*sweep_step*/) {
    not_available("fermi_level_mode");
}
void external_sweep_cbr(int& /*sweep_step*/) {
    not_available("external_sweep_cbr");
}
void outputmaterialparameters() {
    if (module_common_masks::domain_dimension != 1) {
        out::print({"Error OutputMaterialParameters: This subroutine is only for 1D."});
        stop();
    }
    const std::string name = std::string(trim(mod_materialparameters::materialdirectory_out_c)) +
                             "database_materials_zincblende.dat";
    std::ofstream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error OutputMaterialParameters: Unable to open file: ", name});
        stop();
    }
    auto put = [&](std::string_view format, const std::vector<fortran_format::item>& items) {
        for (const auto& r : fortran_format::render(format, std::span<const fortran_format::item>(items)))
            f << r << '\n';
    };
    static const char* const names[55] = {"material",
                                          "a",
                                          "a",
                                          "a",
                                          "c11",
                                          "c12",
                                          "c44",
                                          "",
                                          "",
                                          "e14",
                                          "eps_static_a",
                                          "eps_static_a",
                                          "eps_static_a",
                                          "eps_optic_a",
                                          "LO_phonon",
                                          "L",
                                          "M",
                                          "N",
                                          "Delta_so",
                                          "L'",
                                          "M'",
                                          "N'",
                                          "B",
                                          "E_P",
                                          "S",
                                          "m_e_Gamma",
                                          "m_e_Gamma",
                                          "m_e_Gamma",
                                          "m_e_l_L",
                                          "m_e_t_L",
                                          "m_e_t_L",
                                          "m_e_l_X",
                                          "m_e_t_X",
                                          "m_e_t_X",
                                          "m_hh",
                                          "m_hh",
                                          "m_hh",
                                          "m_lh",
                                          "m_lh",
                                          "m_lh",
                                          "m_so",
                                          "m_so",
                                          "m_so",
                                          "a_c_Gamma",
                                          "a_c_L",
                                          "a_c_X",
                                          "a_v",
                                          "u_c_Gamma",
                                          "u_c_L",
                                          "u_c_X",
                                          "b",
                                          "d",
                                          "band_gap_Gamma",
                                          "band_gap_L",
                                          "band_gap_X"};
    static const char* const units[55] = {"",
                                          "[nm]",
                                          "[nm]",
                                          "[nm]",
                                          "[GPa]",
                                          "[GPa]",
                                          "[GPa]",
                                          "",
                                          "",
                                          "[C/m^2]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[eV]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[eV]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[hbar^2/2m]",
                                          "[eV]",
                                          "[]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[m0]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]",
                                          "[eV]"};
    std::vector<fortran_format::item> head, unit;
    for (int c = 0; c < 55; ++c) {
        head.emplace_back(std::string(names[c]));
        unit.emplace_back(std::string(units[c]));
    }
    put("(100(\";\", A14))", head);
    put("(100(\";\", A14))", unit);
    const band_parameters::alloy_content none;
    for (int p = 1; p <= define_geometry::n_material_points; ++p) {
        const int m = at1(module_cluster_to_material::cluster_to_material,
                          at1(mod_belongs_to_cluster::belongs_to_cluster, p));
        const auto& info = at1(module_type_material_info::material_info, m);
        const int n = info.material_number;
        const auto k6 = kp_6x6_params(n, none);
        const double delta_so = k6.size() >= 4 ? k6[3] : 0.0;
        std::vector<fortran_format::item> row{std::string(trim(info.material_name))};
        auto add = [&](const std::vector<double>& v) {
            for (double x : v)
                row.emplace_back(x);
        };
        add(lattice_co(n, none));
        add(elastic_constants(n, none));
        add(mod_piezo_constants::piezo_constants(n, none));
        add(st_dielc(n, none));
        row.emplace_back(op_dielc(n, none));
        row.emplace_back(lo_phonon_energy(n, none));
        add(k6);
        add(kp_8x8_params(n, none));
        for (int b = 1; b <= 3; ++b)
            add(cb_masses(n, b, none));
        for (int b = 1; b <= 3; ++b)
            add(vb_masses(n, b, none));
        add(abs_defpot_cbs(n, none));
        row.emplace_back(abs_defpot_vb(n, none));
        add(uniax_cb_defpots(n, none));
        add(uniax_vb_defpots(n, none));
        const double top = vb_energy(n, 1, none) + delta_so / 3.0;
        for (int b = 1; b <= 3; ++b)
            row.emplace_back(cb_energy(n, b, none) - top);
        put("(1(\";\",A14),100(\";\",F14.9))", row);
    }
}

} // namespace sq3::main_program
