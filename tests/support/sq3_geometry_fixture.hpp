// Runs the geometry readers in the input driver's order on a small input
// file in a temporary directory: the simulation domain, the regions, the
// grid with its numbering, the region clusters, the materials and the
// material grid. The keyword definitions are those of this subsystem's block
// in the shipped "keywords.in"; the database is the shipped one unless a test
// changes it. All run-wide state is put back before and after every test.
#pragma once

#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/grid/module_get_grid_info.hpp"
#include "input_parser/region_cluster/get_material_info.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include "sq3_reader_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

// The shipped keyword definitions of the default input file and of the
// geometry readers only, so that the tests do not depend on other blocks.
inline std::string geometry_keywords() {
    const std::string all = shipped_data_file("keywords.in");
    const auto first_block = all.find("! ---- default input file name");
    const auto first_end = all.find("! ----", first_block + 6);
    const auto own = all.find("! ---- simulation domain, regions, grid");
    auto own_end = all.find("! ----", own + 6);
    if (own_end == std::string::npos) own_end = all.size();
    return all.substr(first_block, first_end - first_block) + all.substr(own, own_end - own);
}

// The steps of the geometry input, in the driver's order.
enum class stage { domain = 1, regions, grid, clusters, materials, material_grid };

struct outcome {
    std::string out;  // what was printed
    std::string stop; // the stop's own text (empty for a plain stop)
    bool stopped = false;
};

class GeometryTest : public sq3_reader_fixture {
  protected:
    std::string database = shipped_data_file("database.in");
    bool warnings = true;

    // What the driver passes between the readers.
    sq3::domain_boundaries_type domain_boundaries;
    int number_of_regions = 0;
    std::vector<int> region_numbers, region_priorities, cluster_numbers;
    std::vector<sq3::region_planes_type> region_planes;

    GeometryTest() : sq3_reader_fixture("geometry_") {}

    // Writes the keyword definitions, the shipped database keys, `database`
    // and the input as "test.in".
    void write_inputs(const std::string& keywords, const std::string& input) {
        write("keywords.in", keywords);
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("database.in", database);
        write("test.in", input);
    }

    // Parses the files write_inputs wrote.
    static void parse_inputs() {
        sq3::read_and_analyze_input("test.in", true, false);
        sq3::d_read_and_analyze_input("database.in", true);
    }

    // Parses the input and the database, then runs the readers up to `last`.
    outcome run(const std::string& input, stage last) {
        write_inputs(geometry_keywords(), input);
        outcome r;
        sq3::out::capture cap;
        try {
            parse_inputs();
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

using test_support::lines_of;
using test_support::without_block;

// An input file of a small device, block by block; tests replace blocks.
struct device {
    std::string dimension =
        "$simulation-dimension dimension = 1 orientation = 1 0 0 $end_simulation-dimension\n";
    std::string domain =
        "$domain-coordinates x-coordinates = 0d0 10d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";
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
