// The start-up import on a meshed device: 4 cells of 1 nm along x, materials
// 1 1 2 2 (so that the interface node 3 carries two unknowns), the input
// parsed against the shipped definition of "$import-data-on-material-grid",
// the physical constants of the database and the optics directory
// "optics/" below the working directory.
#pragma once

#include "../grid_and_geometry/grid_fixture.hpp"

#include "control_routines/control_optics.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/mod_import_data.hpp"
#include "output/mod_solar.hpp"
#include "setup_structure/read_import_data.hpp"

#include "sq3_reader_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

class ImportDataTest : public sq3_reader_fixture {
  protected:
    static constexpr double h = 6.62607015e-34, c = 2.99792458e8, q = 1.602176634e-19;

    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in",
              keyword_blocks("$import-data-on-material-grid", "$import-data-on-material-grid") +
                  "$unrelated optional\nx integer optional\n$end_unrelated optional\n");
        std::filesystem::create_directories(dir / "optics");
    }

    void reset_state() override {
        reset_all();
        grid_test::mesh({{grid_test::even_planes(4)}, {1, 1, 2, 2}});
        namespace pc = sq3::mod_physical_constants;
        pc::planck_constant = h;
        pc::speed_of_light = c;
        pc::electron_charge = -q;
        pc::boltzmann_constant = 1.380649e-23;
        sq3::control_optics::opticsdirectoryc = "optics/";
    }

    // The import of the input `input` (parsed first); a stop fails the test.
    std::string import(const std::string& input = "$unrelated x = 1 $end_unrelated\n") {
        return run(input, sq3::read_import_data::import_data);
    }
    std::string import_stops(const std::string& input = "$unrelated x = 1 $end_unrelated\n") {
        return run_stops(input, sq3::read_import_data::import_data);
    }

    // The number pairs of a two-column file of the optics directory.
    std::vector<std::pair<double, double>> optics_file(const std::string& name) const {
        std::vector<std::pair<double, double>> rows;
        const auto text = test_support::read_file(dir / "optics" / name);
        for (const auto& l : lines(text)) {
            const auto v = test_support::numbers_of(l);
            if (v.size() == 2) rows.emplace_back(v[0], v[1]);
        }
        return rows;
    }
};
