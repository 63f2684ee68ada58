// In-process tests of the crystal-orientation readers: the shipped keyword
// definitions and material database (a test may change one text of the
// database), a small input and the material records the readers expect, as
// get_material_info would leave them. A one-dimensional domain along x, at
// 300 K.
#pragma once

#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>
#include <utility>
#include <vector>

class OrientationTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", shipped_data_file("keywords.in"));
    }

    void reset_state() override {
        reset_all();
        namespace mcm = sq3::module_common_masks;
        mcm::domain_dimension = 1;
        mcm::simulation_orientation = {1, 0, 0};
        mcm::mask_domain_to_xyz = {1};
        mcm::mask_xyz_to_domain = {1, 0, 0};
        // The temperature of the database's lattice constants.
        sq3::mod_global_parameters::lattice_temp = 300;
    }

    // The material records of the input: name and material model number of
    // material 1, 2, ...
    static void materials(const std::vector<std::pair<std::string, int>>& list) {
        auto& info = sq3::module_type_material_info::material_info;
        info.assign(list.size(), {});
        for (std::size_t i = 0; i < list.size(); ++i) {
            info[i].material_number = static_cast<int>(i) + 1;
            info[i].material_name = list[i].first;
            info[i].material_model_number = list[i].second;
        }
    }

    // An input of the domain entry `domain` (its specifiers after the x
    // coordinates) and of `material` (the specifiers of the "$material"
    // entries, one string each).
    static std::string input(const std::string& domain, const std::vector<std::string>& material = {"GaAs"}) {
        std::string in =
            "$domain-coordinates x-coordinates = 0d0 10d0 " + domain + " $end_domain-coordinates\n";
        in += "$material\n";
        for (std::size_t i = 0; i < material.size(); ++i)
            in += " material-number = " + std::to_string(i + 1) + " material-name = " + material[i] + "\n";
        return in + "$end_material\n";
    }
};

// A row of three numbers compared within 1e-12.
inline void expect_row(const std::array<double, 3>& actual, const std::array<double, 3>& expected,
                       const std::string& what) {
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-12) << what << ", component " << c + 1;
}
