// The quantum-model input: "$quantum-model-electrons" and
// "$quantum-model-holes" checked against the database's model and method
// lists and turned into the records of mod_qm_models.
#pragma once

namespace sq3::mod_get_quantum_models {

// Loads the six database lists, checks the model numbers and names of both
// blocks, reads every entry and builds qm_models. Every violation ends the
// run with its message. Needs the quantum clusters (get_quantum_clusters),
// the region clusters and the material parameter records.
void get_quantum_models();

} // namespace sq3::mod_get_quantum_models
