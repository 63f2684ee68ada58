// Runs the geometry readers and the materials on a small one-dimensional
// device, then the current-cluster input and, for the model tests, the
// material records and the current-model input, with the shipped keyword
// definitions of these readers and the shipped database.
#pragma once

#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_get_current_clusters.hpp"
#include "input_parser/current_cluster/mod_get_current_models.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/mod_labels.hpp"

#include "../quantum_cluster/quantum_fixture.hpp"

#include <functional>
#include <string>

inline std::string current_keywords() {
    const std::string all = shipped_data_file("keywords.in");
    std::string keywords = geometry_keywords();
    for (const char* block : {"! ---- current regions, current clusters and current models",
                              "! ---- quantum-state recombination rates"}) {
        const auto own = all.find(block);
        const auto own_end = all.find("! ----", own + 6);
        keywords += all.substr(own, own_end - own);
    }
    return keywords;
}

inline std::string current_regions(const std::string& body) {
    return "$current-regions\n" + body + "\n$end_current-regions\n";
}
inline std::string current_cluster(const std::string& body) {
    return "$current-cluster\n" + body + "\n$end_current-cluster\n";
}
inline std::string current_models(const std::string& body) {
    return "$current-models\n" + body + "\n$end_current-models\n";
}
inline std::string drift_models(const std::string& body) {
    return "$simple-drift-models\n" + body + "\n$end_simple-drift-models\n";
}

// One region entry of "$current-regions" over [x0, x1] nm.
inline std::string current_region(int number, int priority, const std::string& x0, const std::string& x1) {
    return "region-number = " + std::to_string(number) + " region-priority = " + std::to_string(priority) +
           " base-geometry = line x-coordinates = " + x0 + " " + x1 + "\n";
}

// A device on 0 .. 50 nm in `cells` cells of one material; material and
// region cluster layout as `materials` and `clusters` say.
inline device current_device(int cells = 50, const std::string& extra = "",
                             const std::string& material = "Si") {
    device dev = quantum_device(cells, extra);
    dev.materials =
        "$material material-number = 1 material-name = " + material + " cluster-numbers = 1 $end_material\n";
    return dev;
}

class CurrentTest : public GeometryTest {
  protected:
    // Parses the input, runs the geometry readers and the materials, then
    // `reader` (by default the current-cluster input); returns what the
    // reader printed.
    outcome run_current(const std::string& input, const std::function<void()>& reader = {}) {
        write_inputs(current_keywords(), input);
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
                sq3::mod_get_current_clusters::get_current_clusters(domain_boundaries);
        } catch (const sq3::stop_exception& e) {
            r.stopped = true;
            r.stop = e.message();
            EXPECT_EQ(e.status(), 1);
        }
        r.out = cap.str().substr(parsed);
        return r;
    }

    // The current clusters, the material records and the current models.
    outcome run_models(const std::string& input) {
        return run_current(input, [this] {
            sq3::mod_get_current_clusters::get_current_clusters(domain_boundaries);
            sq3::alloc_mat_models();
            sq3::mod_get_current_models::get_current_models();
        });
    }
};
