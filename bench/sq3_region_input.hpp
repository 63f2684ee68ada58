// The input side of the region benchmarks: a 100 nm cube written to an input
// file in a fresh work directory and read through the readers of the domain,
// the regions and the grid.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/grid/module_get_grid_info.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench_support {

// The simulation dimension and the domain of the cube.
inline const char* const cube_domain =
    "$simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension\n"
    "$domain-coordinates x-coordinates = 0d0 100d0 y-coordinates = 0d0 100d0 z-coordinates = 0d0 "
    "100d0 pseudomorphic-on = GaAs\n"
    "$end_domain-coordinates\n";

// Ten entries of a regions block, every 3D base geometry among them, with
// the priorities that let them overlap.
inline const char* const cube_shapes = R"( region-number = 1  base-geometry = cuboid  region-priority = 1
   x-coordinates = 0d0 100d0  y-coordinates = 0d0 100d0  z-coordinates = 0d0 20d0
 region-number = 2  base-geometry = cuboid  region-priority = 2
   x-coordinates = 0d0 100d0  y-coordinates = 0d0 100d0  z-coordinates = 20d0 25d0
 region-number = 3  base-geometry = obelisk  region-priority = 3
   base-coordinates = 20d0 80d0 20d0 80d0 25d0 25d0  top-coordinates = 30d0 70d0 30d0 70d0 40d0 40d0
 region-number = 4  base-geometry = cone  region-priority = 4
   base-coordinates = 10d0 40d0 10d0 40d0 25d0 25d0  top-coordinates = 15d0 35d0 15d0 35d0 35d0 35d0
 region-number = 5  base-geometry = semiellipsoid  region-priority = 4
   base-coordinates = 50d0 90d0 10d0 50d0 25d0 25d0  top-coordinates = 70d0 30d0 45d0
 region-number = 6  base-geometry = hexagonal-obelisk  region-priority = 5
   base-coordinates = 60d0 90d0 60d0 90d0 25d0 25d0  top-coordinates = 65d0 85d0 65d0 85d0 50d0 50d0
 region-number = 7  base-geometry = triangular-prism  region-priority = 6
   corner-coordinates = 0d0 0d0 60d0  40d0 0d0 60d0  0d0 40d0 60d0  0d0 0d0 80d0  40d0 0d0 80d0  0d0 40d0 80d0
 region-number = 8  base-geometry = cuboid  region-priority = 7
   x-coordinates = 40d0 60d0  y-coordinates = 40d0 60d0  z-coordinates = 40d0 100d0
 region-number = 9  base-geometry = cone  region-priority = 2
   base-coordinates = 0d0 100d0 0d0 100d0 80d0 80d0  top-coordinates = 25d0 75d0 25d0 75d0 100d0 100d0
 region-number = 10 base-geometry = obelisk  region-priority = 8
   base-coordinates = 0d0 30d0 70d0 100d0 0d0 0d0  top-coordinates = 5d0 25d0 75d0 95d0 10d0 10d0
)";

// The grid block of the cube: planes every 100/n nm on every axis.
inline std::string cube_grid(int n) {
    const std::string nodes = std::to_string(n - 1);
    std::string grid = "$grid-specification\n";
    for (const char* a : {"x", "y", "z"})
        grid += std::string(" ") + a + "-grid-lines = 0d0 100d0 " + a + "-nodes = " + nodes + " " + a +
                "-grid-factors = 1d0\n";
    grid += "$end_grid-specification\n";
    return grid;
}

// A fresh directory `name` under the temporary directory with the data files
// and "bench.in" holding `input`, made the current path.
inline std::filesystem::path enter_work_dir(const char* name, const std::string& input) {
    const std::filesystem::path dir = enter_scratch_dir(name, {"keywords.in", "db_keys.in", "database.in"});
    std::ofstream(dir / "bench.in") << input;
    return dir;
}

inline void leave_work_dir(const std::filesystem::path& dir) {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
}

// The domain and the "$regions" numbers and priorities as the clusterings take them.
struct region_input {
    sq3::domain_boundaries_type borders;
    std::vector<int> numbers, priorities;
};

// Reads "bench.in" and the database, then the domain, the regions and the
// grid, and prepares the grid conversion.
inline region_input read_regions_and_grid() {
    sq3::read_and_analyze_input("bench.in", true, false);
    sq3::d_read_and_analyze_input("database.in", true);
    region_input in;
    sq3::get_domain_info(in.borders);
    int number_of_regions = 0;
    std::vector<sq3::region_planes_type> planes;
    sq3::mod_check_regions::check_regions(in.borders, number_of_regions, in.numbers, in.priorities, planes);
    sq3::module_get_grid_info::get_grid_info(in.borders, planes);
    sq3::module_common_grid_conversion::init_common_grid_conversion();
    return in;
}

// Times reading "bench.in" (the domain, the regions and the grid) and then
// `place` on what was read; on a stop prints the log and the stop's text and
// returns false.
struct placement_times {
    double read_s = 0.0, place_s = 0.0;
};
template <class Place> bool time_placement(Place&& place, placement_times& t) {
    using clock = std::chrono::steady_clock;
    std::string log;
    try {
        sq3::out::capture cap;
        const auto t0 = clock::now();
        const region_input in = read_regions_and_grid();
        const auto t1 = clock::now();
        place(in);
        const auto t2 = clock::now();
        t.read_s = std::chrono::duration<double>(t1 - t0).count();
        t.place_s = std::chrono::duration<double>(t2 - t1).count();
        log = cap.str();
    } catch (const sq3::stop_exception& e) {
        sq3::out::line(log);
        sq3::out::print({"stopped:", e.message()});
        return false;
    }
    return true;
}

// The figures: the points and regions, both times, and the points of every
// cluster ("<cluster_word> c points: n").
inline void print_placement(long long points, std::string_view region_word, int regions,
                            std::string_view step, const placement_times& t, std::string_view cluster_word,
                            const std::vector<sq3::type_cluster_grid_points>& clusters) {
    std::string regions_label = " ";
    regions_label.append(region_word).append(":");
    sq3::out::print({"material grid points:", points, regions_label, regions});
    sq3::out::write("(1x,A,F10.3,A)", {"input, domain, regions and grid: ", t.read_s, " s"});
    std::string label(step);
    label.resize(33, ' ');
    sq3::out::write("(1x,A,F10.3,A,F10.2,A)",
                    {label, t.place_s, " s", 1e9 * t.place_s / points, " ns/point"});
    for (std::size_t c = 0; c < clusters.size(); ++c)
        sq3::out::print({std::string(cluster_word), static_cast<int>(c + 1),
                         "points:", static_cast<long long>(clusters[c].grid_points.size())});
}

} // namespace bench_support
