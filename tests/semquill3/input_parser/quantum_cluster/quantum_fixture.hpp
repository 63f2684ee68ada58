// Runs the geometry readers on a small one-dimensional device and then the
// quantum-cluster input, with the shipped keyword definitions of both.
#pragma once

#include "input_parser/mod_labels.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_clusters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"

#include "sq3_geometry_fixture.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

inline std::string quantum_keywords() {
    const std::string all = shipped_data_file("keywords.in");
    const auto own = all.find("! ---- quantum regions, quantum clusters and quantum models");
    const auto own_end = all.find("! ----", own + 6);
    return geometry_keywords() + all.substr(own, own_end - own);
}

// A GaAs device on 0 .. 50 nm in `cells` unit cells, one region cluster.
inline device quantum_device(int cells = 500, const std::string& extra = "") {
    device dev;
    dev.domain =
        "$domain-coordinates x-coordinates = 0d0 50d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";
    dev.regions = "$regions region-number = 1 base-geometry = line region-priority = 1\n"
                  " x-coordinates = 0d0 50d0 $end_regions\n";
    dev.grid = "$grid-specification x-grid-lines = 0d0 50d0 x-nodes = " + std::to_string(cells - 1) +
               " x-grid-factors = 1d0 $end_grid-specification\n";
    dev.clusters = "$region-cluster cluster-number = 1 region-numbers = 1 2 $end_region-cluster\n";
    dev.materials = "$material material-number = 1 material-name = GaAs cluster-numbers = 1 $end_material\n";
    dev.extra = extra;
    return dev;
}

// Expects the lines in this order in `out` (others may lie between them).
inline void expect_lines_in_order(const std::string& out, const std::vector<std::string>& expected,
                                  const std::string& what) {
    const auto all = lines_of(out);
    auto at = all.begin();
    for (const auto& l : expected) {
        at = std::find(at, all.end(), l);
        EXPECT_NE(at, all.end()) << what << ": [" << l << "]\n" << out;
        if (at == all.end()) return;
    }
}

inline std::string quantum_regions(const std::string& body) {
    return "$quantum-regions\n" + body + "\n$end_quantum-regions\n";
}
inline std::string quantum_cluster(const std::string& body) {
    return "$quantum-cluster\n" + body + "\n$end_quantum-cluster\n";
}

class QuantumTest : public GeometryTest {
  protected:
    std::string extra_keywords;

    // Parses the input, runs the geometry readers and the materials, then
    // `reader` (by default the quantum-cluster input); returns what the
    // reader printed.
    outcome run_quantum(const std::string& input, const std::function<void()>& reader = {}) {
        write_inputs(quantum_keywords() + extra_keywords, input);
        outcome r;
        sq3::out::capture cap;
        std::size_t parsed = 0;
        try {
            parse_inputs();
            sq3::mod_labels::warningflagl = warnings;
            run_stages(stage::materials);
            parsed = cap.str().size();
            if (reader)
                reader();
            else
                sq3::mod_get_quantum_clusters::get_quantum_clusters(domain_boundaries);
        } catch (const sq3::stop_exception& e) {
            r.stopped = true;
            r.stop = e.message();
            EXPECT_EQ(e.status(), 1);
        }
        r.out = cap.str().substr(parsed);
        return r;
    }
};
