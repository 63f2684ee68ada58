// A material grid given as data, for the tests of the grid: the planes of
// every simulated axis and the material of every material point (axis 1
// fastest). install() puts them where the grid reads the domain, the
// geometry grid and the material grid numbering from, and empties the grid
// store; mesh() runs the mesh generation with its output captured.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace grid_test {

struct material_grid {
    std::vector<std::vector<double>> planes; // one list per simulated axis, ascending (nm)
    std::vector<int> materials{};            // one per material point; empty: all material 1
    std::vector<int> quantum_clusters{};     // one per material point; empty: no quantum cluster
};

// Storage of the quantum-cluster membership the material grid refers to.
inline std::vector<int>& quantum_membership() {
    static std::vector<int> v;
    return v;
}

inline void install(const material_grid& g) {
    namespace mcm = sq3::module_common_masks;
    namespace gc = sq3::module_common_grid_conversion;
    namespace gp = sq3::mod_grid_planes;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    const int dim = static_cast<int>(g.planes.size());
    mcm::domain_dimension = dim;
    mcm::mask_domain_to_xyz.clear();
    for (int d = 1; d <= dim; ++d)
        mcm::mask_domain_to_xyz.push_back(d);
    gc::grid_size.clear();
    gp::grid_planes.clear();
    gp::x_min = {};
    int points = 1;
    for (int d = 0; d < dim; ++d) {
        const auto& p = g.planes[static_cast<std::size_t>(d)];
        sq3::grid_type t;
        for (std::size_t m = 0; m + 1 < p.size(); ++m)
            t.coordinates.push_back(0.5 * (p[m] + p[m + 1]));
        gc::grid_size.push_back(static_cast<int>(t.coordinates.size()));
        points *= static_cast<int>(t.coordinates.size());
        gp::x_min[static_cast<std::size_t>(d)] = p.front();
        gp::grid_planes.push_back(t);
    }
    dg::n_material_points = points;
    dg::material_gridv =
        g.materials.empty() ? std::vector<int>(static_cast<std::size_t>(points), 1) : g.materials;
    sq3::gitter::num_materials = *std::max_element(dg::material_gridv.begin(), dg::material_gridv.end());
    if (g.quantum_clusters.empty()) {
        dg::quantum_halvardv = nullptr;
        dg::iquantumregions = 0;
    } else {
        quantum_membership() = g.quantum_clusters;
        dg::quantum_halvardv = &quantum_membership();
        dg::iquantumregions = *std::max_element(g.quantum_clusters.begin(), g.quantum_clusters.end());
    }
    sq3::mod_qm_cluster_grid_points::cluster_active.assign(static_cast<std::size_t>(dg::iquantumregions),
                                                           true);
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::dimension::dimensionc = std::to_string(dim) + "D";
    sq3::system_specific_module::debuglevel = 0;
}

// Installs the grid and generates the mesh; returns what it printed.
inline std::string mesh(const material_grid& g) {
    install(g);
    sq3::out::capture cap;
    sq3::generate_mesh_module::generate_mesh();
    return cap.str();
}

// Evenly spaced planes from 0 with the given spacing.
inline std::vector<double> even_planes(int cells, double spacing = 1.0) {
    std::vector<double> p;
    for (int m = 0; m <= cells; ++m)
        p.push_back(m * spacing);
    return p;
}

// What a call printed before it stopped, and the stop's own text.
struct stopped {
    bool did_stop = false;
    std::string out;     // standard output
    std::string message; // the stop text ("" for a plain stop)
};
template <class F> stopped run_stopping(F&& f) {
    sq3::out::capture cap;
    try {
        f();
    } catch (const sq3::stop_exception& e) {
        return {true, cap.str(), e.message()};
    }
    return {false, cap.str(), ""};
}

inline bool has_line(const std::string& text, const std::string& line) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string l = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (l == line) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

} // namespace grid_test
