// What the steps of the quantum-model reader share while it runs: the
// database's name lists, the words that tell the electron block from the
// hole block, and the per-cluster working tables from which the records of
// mod_qm_models are built. Nothing here outlives get_quantum_models.
//
// Tables are indexed from 1 through at1: element c of a table is quantum
// cluster c, and element b of its array is band number b.
#pragma once

#include "input_parser/block_entries.hpp"
#include "input_parser/model_names.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_get_quantum_models {

// The database's name lists and their look-up.
using model_names::get_name;
using model_names::known;
using model_names::name_list;
using model_names::named_number;
using model_names::number_of;

struct model_lists {
    name_list models_e, models_h;
    name_list separation_e, separation_h;
    name_list integration, k_range_methods;
};

// The differences between the electron and the hole block.
struct carrier_words {
    std::string_view keyword;
    std::string_view band_specifier;
    std::string_view check_routine; // "check_quantum_model_names_e"
    std::string_view band_word;     // "conduction band"
    std::string_view band_label;    // "cb-number      : "
    double initial_emax;
    bool electrons;
};
extern const carrier_words electron_words;
extern const carrier_words hole_words;

// The working tables of one carrier; one element per quantum cluster.
struct carrier_tables {
    std::vector<int> max_min;  // highest band number named per cluster
    std::vector<int> max_line; // the input line that names it
    std::vector<std::vector<int>> types_for_cluster;
    std::vector<std::vector<int>> eigv;
    std::vector<std::vector<double>> emax;
    std::vector<std::vector<double>> occupancy_max;
    std::vector<std::vector<double>> occupancy_min;
    std::vector<std::vector<std::array<double, 3>>> dirs;
    std::vector<std::vector<std::array<int, 3>>> bcon;
    std::vector<std::vector<std::string>> sep_mod;
    std::vector<std::vector<std::array<int, 3>>> num_ks;
    std::vector<std::vector<int>> num_kpar;
    std::vector<std::vector<int>> num_kpar_line;
    std::vector<std::vector<int>> int_meth;
    std::vector<std::vector<int>> k_range_meth;
    std::vector<std::vector<double>> k_range;

    // Every table of every cluster sized by max_min and set to its initial values.
    void make(double initial_emax);
};

// The two opening lines of the entry errors.
void entry_error_head();

// Reads both blocks into the working tables (clusters, bands, methods,
// eigenvalue counts, energies, axes, separation models, boundary conditions
// and k points), runs the consistency checks and builds qm_models.
void check_for_unique_clustering(const model_lists& lists);

// Every band number named for a cluster exists in every material of the
// cluster; a cluster without grid points is held to the largest band count of
// the input's materials. Runs on max_min alone, before the tables are sized.
void check_band_counts(const carrier_tables& e, const carrier_tables& h);

// The consistency checks that run before the records are built, the
// records, and the final check of the hole k.p groups.
void check_tables(const carrier_tables& e, const carrier_tables& h);
void build_qm_models(const carrier_tables& e, const carrier_tables& h);
void check_hole_kp_models(const carrier_tables& h);

} // namespace sq3::mod_get_quantum_models
