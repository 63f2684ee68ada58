// The current-model input: "$current-models" gives every current cluster a
// transport model, "$simple-drift-models" every current model its
// drift-diffusion settings; the database's registries say which names they
// may use, and its per-material sections (with the input's overrides) give
// the mobility and recombination parameters of the materials in use.
#pragma once

namespace sq3::mod_get_current_models {

// Reads both registries and checks the numbering and names of both blocks
// on every run; with current clusters it then builds current_model and
// simple_drift (mod_transport_models) with their parameter matrices. Every
// violation ends the run with its message. Needs the current clusters
// (get_current_clusters), the region clusters and the material records.
void get_current_models();

} // namespace sq3::mod_get_current_models
