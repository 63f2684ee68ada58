// The quantum regions placed on the material grid: every material grid
// point gets the quantum region of highest priority that contains it and
// thereby its quantum cluster; every cluster its point list, activity flag
// and constant Fermi levels.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/cluster_entries.hpp"
#include "input_parser/region_cluster/mod_check_regions.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::mod_cluster_quantum_regions {

namespace {

using block_entries::entries;
using mod_cluster_regions::region_shape;
namespace conv = module_common_grid_conversion;
namespace qm = mod_qm_cluster_grid_points;

constexpr std::string_view cluster_keyword = "$quantum-cluster";
constexpr std::string_view regions_keyword = "$quantum-regions";
constexpr std::string_view geometry_keyword = "$output-geometry";
constexpr std::size_t text_width = 40; // the map-file name and "deactivate-cluster"

} // namespace

void cluster_quantum_regions(const domain_boundaries_type& /*domain_borders*/,
                             const std::vector<int>& quantum_region_priorities, int n,
                             const std::vector<int>& quareg_to_cluster, bool warning_flag) {
    mod_cluster_regions::base_geometry_names names;
    mod_check_regions::get_base_names(names);
    int minimum_priority = 0;
    mod_check_regions::get_defaults(minimum_priority);
    std::array<int, 6> list_sizes{};
    mod_check_regions::sizes(list_sizes);

    auto& belongs = mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster;
    belongs.clear();
    qm::qm_cluster_grid_points.clear();
    qm::cluster_active.clear();
    for (auto& f : qm::fermilevelconstantchargev)
        f.fermi_levelv.clear();
    qm::n_qm_clusters_defined = n;
    if (n == 0) return;

    // Active clusters: only the three spellings of yes switch one off.
    qm::cluster_active.assign(static_cast<std::size_t>(n), true);
    for (entries e(cluster_keyword); e.next();) {
        int c = 0;
        e.get("cluster-number", c);
        std::string off;
        if (!e.get("deactivate-cluster", off)) continue;
        if (off.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), e.line(), cluster_keyword,
                                         "deactivate-cluster", text_width, off.size());
        const std::string_view v = input_parser::rtrim(off);
        if (v == "yes" || v == "Yes" || v == "YES")
            qm::cluster_active[static_cast<std::size_t>(c - 1)] = false;
    }

    // Constant Fermi levels of electrons, then holes.
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-el-Fermi-level", n,
                                         qm::fermilevelconstantchargev[0].fermi_levelv);
    cluster_entries::read_cluster_levels(cluster_keyword, "apply-constant-hl-Fermi-level", n,
                                         qm::fermilevelconstantchargev[1].fermi_levelv);

    // The regions in ascending priority; among equal priorities the one
    // placed later takes the point over.
    long long n_mat = 1;
    for (int s : conv::grid_size)
        n_mat *= s;
    std::vector<int> belongs_to_region(static_cast<std::size_t>(n_mat), 0);
    std::vector<int> holding_priority(static_cast<std::size_t>(n_mat), minimum_priority);
    std::vector<region_shape> shapes = cluster_entries::read_shapes(
        regions_keyword, names, list_sizes, static_cast<int>(quantum_region_priorities.size()));
    for (std::size_t r = 0; r < shapes.size(); ++r)
        shapes[r].priority = quantum_region_priorities[r];
    std::vector<int> order;
    if (!quantum_region_priorities.empty()) conv::indexi(quantum_region_priorities, order);
    for (int r : order)
        mod_cluster_regions::assign_region(at1(shapes, r), belongs_to_region, holding_priority, warning_flag,
                                           quantum_region_overlap);

    // Point lists: counted, then filled in one ascending scan.
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (std::size_t l = 0; l < belongs_to_region.size(); ++l) {
        const int r = belongs_to_region[l];
        if (r == 0) continue;
        const int c = at1(quareg_to_cluster, r);
        if (c < 1) {
            out::print({"Error cluster_quantum_regions: "});
            out::print({" number of quantum clusters             = ", n});
            out::print({"                                    l   = ", static_cast<int>(l + 1)});
            out::print({"                  belongs_to_region(l)  = ", r});
            out::print({"quareg_to_cluster(belongs_to_region(l)) = ", c});
            stop();
        }
        ++at1(count, c);
    }
    qm::qm_cluster_grid_points.assign(static_cast<std::size_t>(n), type_cluster_grid_points{});
    for (int c = 1; c <= n; ++c)
        at1(qm::qm_cluster_grid_points, c).grid_points.reserve(static_cast<std::size_t>(at1(count, c)));
    belongs.assign(static_cast<std::size_t>(n_mat), 0);
    for (std::size_t l = 0; l < belongs_to_region.size(); ++l) {
        const int r = belongs_to_region[l];
        if (r == 0) continue;
        const int c = at1(quareg_to_cluster, r);
        at1(qm::qm_cluster_grid_points, c).grid_points.push_back(static_cast<int>(l + 1));
        belongs[l] = c;
    }
    for (int c = 1; c <= n; ++c)
        out::write("(A,I5,A,I8)",
                   {" quantum cluster ", c, ": no. of material grid points = ", at1(count, c)});

    // The map file, when the input names one.
    std::string file;
    entries output(geometry_keyword);
    output.next();
    if (output.get("quantum-cluster-numbers", file)) {
        if (file.size() > text_width)
            input_parser::too_long_input("value", block_entries::input_file(), output.line(),
                                         geometry_keyword, "quantum-cluster-numbers", text_width,
                                         file.size());
        cluster_entries::write_cluster_map(std::string(input_parser::trim(file)), belongs,
                                           "quantum cluster numbers on grid!");
    }
}

} // namespace sq3::mod_cluster_quantum_regions
