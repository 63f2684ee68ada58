// The build of the single-band model and state store (quantum_state_store.hpp)
// once in every outer sweep step, and its report file.
#pragma once

#include <string_view>

namespace sq3::allocate_quantum_states {

// For every quantum cluster and carrier: the single-band equations, their
// degeneracy entries with weights, boundary words and degeneracies, the
// inverse-mass tensors and masses on the cluster grid, the eigenvalue cap,
// the superlattice K sample and the state and Fermi-level arrays. Prints the
// equation counts and "main: Allocate quantum states done (single-band).";
// with the single-band structure output on, writes the report. Without
// quantum clusters nothing is built or printed.
void allocate_quantum_states_sg();

// The report: directory + "sg_definition" + dimension word + ".txt".
void sg_definition(std::string_view directory);

} // namespace sq3::allocate_quantum_states
