// The region clustering: "$region-cluster" groups the regions, every
// material grid point gets the region of highest priority that contains it
// (or the default region) and thereby its cluster, and every cluster its
// list of points.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <fstream>
#include <string>

namespace sq3::mod_cluster_regions {

namespace {

using block_entries::entries;
namespace masks = module_common_masks;
namespace conv = module_common_grid_conversion;

constexpr std::string_view cluster_keyword = "$region-cluster";
constexpr std::string_view regions_keyword = "$regions";
constexpr std::string_view geometry_keyword = "$output-geometry";
constexpr std::size_t file_name_width = 40;
const std::string dashes60(60, '-');
const std::string dashes63(63, '-');

void int_list_line(std::initializer_list<out::item> head, const std::vector<int>& values) {
    std::vector<out::item> items(head);
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// The number of values each list must hold for its geometry in the dimension.
int values_needed(int dim, int list) {
    static constexpr int needed[3][6] = {{2, 0, 0, 0, 0, 0}, {4, 6, 6, 0, 0, 0}, {6, 12, 12, 9, 12, 18}};
    return needed[dim - 1][list - 1];
}

// The database list lengths must hold what the regions give.
void check_sizes(const std::array<int, 6>& list_sizes) {
    const int dim = masks::domain_dimension;
    for (int k = 1; k <= 6; ++k) {
        const int size = at1(list_sizes, k);
        if (size >= values_needed(dim, k)) continue;
        out::print({"Error cluster_regions: the database gives too few values for a base geometry."});
        out::print({"Corresponding keyword is  : $region_restrictions"});
        out::print({input_parser::cat("Corresponding specifier is: size-", std::to_string(dim),
                                      "D-base-geometry-", std::to_string(k), " = "),
                    size});
        out::print({"The base geometry takes ", values_needed(dim, k), " values."});
        stop();
    }
}

// Every "$regions" entry as the point tests need it, by region number.
std::vector<region_shape> read_shapes(const base_geometry_names& names, const std::array<int, 6>& list_sizes,
                                      int n_regions) {
    std::vector<region_shape> shapes(static_cast<std::size_t>(n_regions));
    int number = 0;
    for (entries e(regions_keyword); e.next();) {
        e.get("region-number", number);
        region_shape s;
        s.number = number;
        e.get("base-geometry", s.name);
        s.name = std::string(input_parser::rtrim(s.name));
        s.geometry = geometry_of(names, s.name);
        const int list = list_of(s.geometry);
        s.values.assign(static_cast<std::size_t>(at1(list_sizes, list)), 0.0);
        std::size_t at = 0;
        auto copy = [&](std::string_view spec) {
            const std::vector<double>* v = nullptr;
            if (!e.get(spec, v)) return;
            for (double x : *v)
                if (at < s.values.size()) s.values[at++] = x;
        };
        switch (s.geometry) {
        case base_geometry::box_1d:
        case base_geometry::box_2d:
        case base_geometry::box_3d:
            for (int i = 0; i < masks::domain_dimension; ++i) {
                static constexpr const char* axis_spec[] = {"x-coordinates", "y-coordinates",
                                                            "z-coordinates"};
                copy(axis_spec[masks::mask_domain_to_xyz[static_cast<std::size_t>(i)] - 1]);
            }
            break;
        case base_geometry::triangle:
        case base_geometry::triangular_prism:
            copy("corner-coordinates");
            break;
        case base_geometry::semi_ellipse:
            copy("semi-ellipse-base");
            copy("semi-ellipse-top");
            break;
        default: // semiellipsoid and the three frustums
            copy("base-coordinates");
            copy("top-coordinates");
            break;
        }
        s.line = e.line();
        s.priority = 0;
        at1(shapes, number) = std::move(s);
    }
    return shapes;
}

void write_cluster_file(const std::string& name, const std::vector<int>& belongs) {
    std::ofstream f(name, std::ios::trunc);
    if (!f) {
        out::print({input_parser::cat("Error in OPEN for output file >", name, "< containing ")});
        out::print({"cluster numbers on grid!"});
        stop();
    }
    for (int s : conv::grid_size)
        f << ' ' << fortran_format::format_i(s, 5);
    f << '\n';
    const int dim = masks::domain_dimension;
    std::array<double, 3> x{};
    for (std::size_t p = 0; p < belongs.size(); ++p) {
        conv::get_geo_coordinates(x, static_cast<int>(p + 1));
        f << ' ' << fortran_format::format_i(belongs[p], 3);
        for (int d = 0; d < dim; ++d)
            f << ' ' << fortran_format::format_e(x[static_cast<std::size_t>(d)], 16, 6);
        f << '\n';
    }
    if (!f) {
        out::print({input_parser::cat("Error in OPEN for output file >", name, "< containing ")});
        out::print({"cluster numbers on grid!"});
        stop();
    }
}

} // namespace

void cluster_regions(const domain_boundaries_type& /*domain_boundaries*/,
                     const std::vector<int>& region_numbers, const std::vector<int>& region_priorities,
                     std::vector<int>& cluster_numbers, bool warningflagl) {
    base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);
    std::array<int, 6> list_sizes{};
    mod_check_regions::sizes(list_sizes);
    check_sizes(list_sizes);

    const int n_plus_1 = static_cast<int>(region_numbers.size());
    long long points = 1;
    for (int s : conv::grid_size)
        points *= s;
    auto& belongs = mod_belongs_to_cluster::belongs_to_cluster;
    std::vector<int> region_to_cluster(static_cast<std::size_t>(n_plus_1), 0);

    block_entries::require_keyword<int>(cluster_keyword, "cluster-number");
    // Cluster numbers: none below 1, the count C and the largest number M.
    int c_number = 0;
    long long n_clusters = 0, largest = 0;
    for (entries e(cluster_keyword); e.next();) {
        e.get("cluster-number", c_number);
        if (c_number < 1) {
            out::line("");
            out::print({"ERROR in $region-cluster, specifier = cluster-number."});
            out::print({"Cluster-number must be > 0"});
            out::print({"Wrong input was found in line number = ", e.line()});
            out::line("");
            stop();
        }
        ++n_clusters;
        largest = std::max<long long>(largest, c_number);
    }
    const int c_count = static_cast<int>(n_clusters);
    cluster_numbers.clear();
    for (entries e(cluster_keyword); e.next();) {
        e.get("cluster-number", c_number);
        cluster_numbers.push_back(c_number);
    }
    // A largest number above the count always leaves a gap; only otherwise
    // is a flag vector sized by it.
    bool gaps = largest > n_clusters;
    if (!gaps) {
        std::vector<bool> flags(static_cast<std::size_t>(largest), false);
        for (int c : cluster_numbers)
            at1(flags, c) = true;
        gaps = std::find(flags.begin(), flags.end(), false) != flags.end();
    }
    if (gaps) {
        out::line("");
        out::print({"ERROR in $region-cluster - clusters are missing."});
        out::print({"Numbering must be unique and ascending 1,2,3,4... "});
        out::print({"Cluster numbers you have defined are:"});
        int_list_line({}, cluster_numbers);
        out::line("");
        stop();
    }
    out::line("");
    out::print({dashes63});
    out::print({"number of entries for  $region-cluster = ", c_count});
    out::print({dashes63});
    out::line("");
    if (n_clusters != largest) {
        out::line("");
        out::print({dashes63});
        out::print({"max. cluster-number in $region-cluster = ", static_cast<int>(largest)});
        out::print({"ERROR: multiple defined region clusters"});
        int_list_line({"cluster numbers you have defined are: "}, cluster_numbers);
        out::print({dashes63});
        out::line("");
        stop();
    }

    // Regions of every cluster.
    for (entries e(cluster_keyword); e.next();) {
        e.get("cluster-number", c_number);
        const std::vector<int>* list = nullptr;
        if (!e.get("region-numbers", list)) continue;
        const int line = e.line();
        for (int r : *list) {
            if (r < 1 || r > n_plus_1) {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Who in the hell is region no. ", r, " ?"});
                int_list_line({"Region numbers I know are: "}, region_numbers);
                out::print({"Give me a hint what you are talking about!"});
                out::print({"The region-cluster to which this alien should belong is  "});
                out::print({"cluster no. ", c_number});
                out::print({"You wrote this crazy input in line number = ", line});
                out::print({dashes60});
                out::line("");
                stop();
            }
            int& owner = at1(region_to_cluster, r);
            if (owner == 0) {
                owner = c_number;
            } else if (owner == c_number) {
                out::line("");
                out::print({dashes60});
                out::print({"WARNING:  Multiple assignment of region ", r, " to"});
                out::print({"cluster no. ", c_number});
                out::print({"Don`t sleep when you type your input!"});
                out::print({"You wrote this crazy input in line number = ", line});
                out::print({dashes60});
                out::line("");
            } else {
                out::line("");
                out::print({dashes60});
                out::print({"ERROR: Assignment of one region to different clusters!"});
                out::print({"Region no. ", r, " already assigned to cluster."});
                out::print({"Region belongs to cluster no. ", owner});
                out::print({"and (?) to cluster no. ", c_number});
                out::print({"Clean up your brain - drink a coffee - correct input file"});
                out::print({dashes60});
                out::line("");
                stop();
            }
        }
    }
    if (std::find(region_to_cluster.begin(), region_to_cluster.end(), 0) != region_to_cluster.end()) {
        out::line("");
        out::print({"ERROR in $region-cluster - regions are missing."});
        out::print({"Any region must belong to a cluster - don't forget the default"});
        out::print({"region - that's region no. ", n_plus_1, "."});
        out::print({"Region numbers are:"});
        int_list_line({}, region_numbers);
        out::print({"These regions belong to cluster numbers:"});
        int_list_line({}, region_to_cluster);
        out::print({"Zeros indicate missing assignments."});
        out::line("");
        stop();
    }

    // Constant Fermi levels per cluster.
    for (int carrier = 0; carrier < 2; ++carrier) {
        auto& levels = carrier == 0 ? mod_cluster_grid_points::fermilevel_el_clusterv
                                    : mod_cluster_grid_points::fermilevel_hl_clusterv;
        levels.assign(static_cast<std::size_t>(c_count), 0.0);
        const std::string_view spec =
            carrier == 0 ? "apply-constant-el-Fermi-level" : "apply-constant-hl-Fermi-level";
        for (entries e(cluster_keyword); e.next();) {
            e.get("cluster-number", c_number);
            double value = 0.0;
            if (e.get(spec, value)) at1(levels, c_number) = value;
        }
    }

    // Region of every point, by ascending priority: a later region of the
    // same priority takes the point over.
    belongs.assign(static_cast<std::size_t>(points), n_plus_1);
    std::vector<int> priority_of_point(static_cast<std::size_t>(points), minimum_priority);
    std::vector<region_shape> shapes = read_shapes(names, list_sizes, n_plus_1 - 1);
    std::vector<int> order;
    conv::indexi(region_priorities, order);
    for (int j : order) {
        if (j == n_plus_1) continue; // the default region has no shape
        region_shape& s = at1(shapes, at1(region_numbers, j));
        s.priority = at1(region_priorities, j);
        const region_takeover t = assign_region(s, belongs, priority_of_point, warningflagl);
        if (t.taken_equal == 0)
            out::write("(A,A,A,I12,A)", {" Region ", s.name, " processed: ", t.taken_new, " grid points"});
        else
            out::write("(A,A,A,I12,A,I12,A,I9,A)",
                       {" Region ", s.name, " processed: ", t.taken_new + t.taken_equal, " grid points (",
                        t.taken_new, " +", t.taken_equal, " )"});
    }

    // Point lists of the clusters: counted, then filled in ascending order.
    auto& lists = mod_cluster_grid_points::cluster_grid_points;
    lists.assign(static_cast<std::size_t>(c_count), type_cluster_grid_points{});
    std::vector<int> count(static_cast<std::size_t>(c_count), 0);
    for (int& b : belongs) {
        b = at1(region_to_cluster, b);
        ++at1(count, b);
    }
    for (int c = 0; c < c_count; ++c)
        lists[static_cast<std::size_t>(c)].grid_points.reserve(
            static_cast<std::size_t>(count[static_cast<std::size_t>(c)]));
    for (std::size_t p = 0; p < belongs.size(); ++p)
        at1(lists, belongs[p]).grid_points.push_back(static_cast<int>(p + 1));
    out::write("(A,I8)", {" no. of clusters                            = ", c_count});
    for (int c = 1; c <= c_count; ++c)
        out::write("(A,I5,A,I8)", {" cluster ", c, ": no. of material grid points = ",
                                   static_cast<int>(at1(lists, c).grid_points.size())});

    std::string file;
    entries output(geometry_keyword);
    output.next();
    if (output.get("cluster-numbers", file)) {
        if (file.size() > file_name_width)
            input_parser::too_long_input("value", block_entries::input_file(), output.line(),
                                         geometry_keyword, "cluster-numbers", file_name_width, file.size());
        write_cluster_file(std::string(input_parser::trim(file)), belongs);
    }
}

} // namespace sq3::mod_cluster_regions
