// Runs the geometry readers in the input driver's order on a small input
// file in a temporary directory: the simulation domain, the regions, the
// grid with its numbering, the region clusters, the materials and the
// material grid. The keyword definitions are those of this subsystem's block
// in the shipped "keywords.in"; the database is the shipped one unless a test
// changes it. All run-wide state is put back before and after every test.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/grid/module_get_grid_info.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "input_parser/region_cluster/get_material_info.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <filesystem>
#include <string>
#include <vector>

inline std::string shipped_file(const std::string& name) {
    return test_support::read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / name);
}

// The shipped keyword definitions of the default input file and of the
// geometry readers only, so that the tests do not depend on other blocks.
inline std::string geometry_keywords() {
    const std::string all = shipped_file("keywords.in");
    const auto first_block = all.find("! ---- default input file name");
    const auto first_end = all.find("! ----", first_block + 6);
    const auto own = all.find("! ---- simulation domain, regions, grid");
    auto own_end = all.find("! ----", own + 6);
    if (own_end == std::string::npos) own_end = all.size();
    return all.substr(first_block, first_end - first_block) + all.substr(own, own_end - own);
}

// The text with its first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The steps of the geometry input, in the driver's order.
enum class stage { domain = 1, regions, grid, clusters, materials, material_grid };

struct outcome {
    std::string out;  // what was printed
    std::string stop; // the stop's own text (empty for a plain stop)
    bool stopped = false;
};

class GeometryTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;
    std::string database = shipped_file("database.in");
    bool warnings = true;

    // What the driver passes between the readers.
    sq3::domain_boundaries_type domain_boundaries;
    int number_of_regions = 0;
    std::vector<int> region_numbers, region_priorities, cluster_numbers;
    std::vector<sq3::region_planes_type> region_planes;

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            test_support::fresh_dir(std::string("geometry_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::current_path(dir);
        reset_all();
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        reset_all();
    }

    static void reset_all() {
        sq3::common_queues::keywords = {};
        sq3::common_queues::collected_input = {};
        sq3::common_nodes::position = {};
        sq3::d_common_queues::keywords = {};
        sq3::d_common_queues::collected_input = {};
        sq3::d_common_nodes::position = {};
        sq3::d_parameters::input_filename_presentl = false;
        sq3::d_parameters::input_filename_newc = "---";
        sq3::d_parameters::input_filenamec.clear();
        sq3::system_specific_module::reset();
        sq3::module_common_masks::reset();
        sq3::mod_grid_planes::reset();
        sq3::module_common_grid_conversion::reset();
        sq3::mod_belongs_to_cluster::reset();
        sq3::mod_cluster_grid_points::reset();
        sq3::module_type_material_info::reset();
        sq3::module_cluster_to_material::reset();
        sq3::define_geometry::reset();
        sq3::gitter::num_region_clusters = 0;
        sq3::gitter::num_materials = 0;
    }

    // Parses the input and the database, then runs the readers up to `last`.
    outcome run(const std::string& input, stage last) {
        test_support::write_file(dir / "keywords.in", geometry_keywords());
        test_support::write_file(dir / "db_keys.in", shipped_file("db_keys.in"));
        test_support::write_file(dir / "database.in", database);
        test_support::write_file(dir / "test.in", input);
        outcome r;
        sq3::out::capture cap;
        try {
            sq3::read_and_analyze_input("test.in", true, false);
            sq3::d_read_and_analyze_input("database.in", true);
            r.out = cap.str(); // the readers' own lines follow
            const auto parsed = r.out.size();
            run_stages(last);
            r.out = cap.str().substr(parsed);
        } catch (const sq3::stop_exception& e) {
            r.stopped = true;
            r.stop = e.message();
            r.out = cap.str();
        }
        return r;
    }

    void run_stages(stage last) {
        const int n = static_cast<int>(last);
        if (n >= 1) sq3::get_domain_info(domain_boundaries);
        if (n >= 2)
            sq3::mod_check_regions::check_regions(domain_boundaries, number_of_regions, region_numbers,
                                                  region_priorities, region_planes);
        if (n >= 3) {
            sq3::module_get_grid_info::get_grid_info(domain_boundaries, region_planes);
            sq3::module_common_grid_conversion::init_common_grid_conversion();
        }
        if (n >= 4) {
            sq3::mod_cluster_regions::cluster_regions(domain_boundaries, region_numbers, region_priorities,
                                                      cluster_numbers, warnings);
            sq3::gitter::num_region_clusters = static_cast<int>(cluster_numbers.size());
        }
        if (n >= 5) sq3::get_material_info(sq3::gitter::num_region_clusters);
        if (n >= 6) sq3::define_geometry::match_geo_to_fid();
    }
};

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    return test_support::lines_of(text);
}

// An input file of a small device, block by block; tests replace blocks.
struct device {
    std::string dimension =
        "$simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension\n";
    std::string domain = "$domain-coordinates x-coordinates = 0d0 10d0 $end_domain-coordinates\n";
    std::string regions = "$regions region-number = 1 base-geometry = line region-priority = 1\n"
                          " x-coordinates = 0d0 4d0 $end_regions\n";
    std::string grid = "$grid-specification x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0\n"
                       "$end_grid-specification\n";
    std::string clusters = "$region-cluster cluster-number = 1 region-numbers = 1\n"
                           " cluster-number = 2 region-numbers = 2 $end_region-cluster\n";
    std::string materials = "$material material-number = 1 material-name = GaAs cluster-numbers = 1\n"
                            " material-number = 2 material-name = AlAs cluster-numbers = 2 $end_material\n";
    std::string extra;

    std::string text() const { return dimension + domain + regions + grid + clusters + materials + extra; }
};
