// The build of the multi-band k.p states of the quantum-state store
// (quantum_solutions::kpchargev) and of their Fermi levels
// (fermi_level::fermi_kpchargev): per carrier and quantum cluster, the k.p
// problem of the cluster and the arrays the eigenstate calculation fills.
#pragma once

#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "store_data/fermi_level.hpp"

#include <string_view>

namespace sq3::mod_allocate_quantum_states_kp {

// Creates the store anew for every quantum cluster; without quantum
// clusters nothing is created and nothing printed.
void allocate_quantum_states_kp();

// With full-band density on an 8-component model the eigenstates run through
// the whole band: prints the highest hole and lowest electron eigenvalue
// numbers of n_comp x n_grid states and returns the request raised for the
// carrier ("el" or "hl"). Other models return the request unchanged.
int full_band_request(int n_comp, int n_grid, std::string_view carrier, int requested);

// The line of "number-of-eigenvalues-per-band" of the quantum model under
// keyword of cluster qc; -1 when no entry of the cluster gives one.
int eigenvalue_count_line(std::string_view keyword, int qc);
// Prints where that entry stands; nothing when no entry of the cluster gives one.
void place_count_entry(std::string_view keyword, int qc);
// After a solve that found fewer states than the quantum model of cluster
// qc and the carrier ("el" or "hl") asks for: the count and where it stands.
void place_eigenvalue_count(std::string_view carrier, int qc, int count);
// Where the quantum model of cluster qc and the carrier ("el" or "hl") is
// named ("model-name"); nothing when no entry of the cluster names one.
void place_model_name(std::string_view carrier, int qc);

} // namespace sq3::mod_allocate_quantum_states_kp
