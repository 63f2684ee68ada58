// The preparation of the CBR state for one electrostatic potential: the
// closed-device eigenstates of every CBR equation as unit vectors, the modes
// of every lead at its contact, and the overlap (projection) of every device
// eigenstate with every lead mode. Either computed afresh and saved in the
// CBR data file, or restored from it ("read-in-CBR-states").
#pragma once

#include <optional>
#include <span>

namespace sq3::calc_cbr_states_mod {

// Eigenvalues and eigenvectors 1 .. num_eigenvectors_used of CBR equation s
// of the main quantum region from the quantum-state store into
// main_eigenvaluesm and main_eigenvectorsm, each vector scaled to unit
// Euclidean length (the first nine print their norm).
void mapeigenfunctionstocbr(int s);
// The mode energies and modes of every lead for CBR equation s: in 1D the
// single mode 1 at the contact potential; in 2D and 3D by
// lead-modes-calculation, from the lead's own quantum region or from a lead
// Hamiltonian of the cross-section. Each mode is scaled to unit length.
void mapleadmodestocbr(int s);
// projectionsm(k, j, s) of every lead: mode k times eigenvector j of
// equation s, summed over the contact points (through the device point
// behind each).
void projectstates_ontoleadmodes(int s);

// The whole preparation for the potential (V on all unknowns); data_set
// numbers the CBR data file. The lead modes are released at its end.
void calc_cbr_states(std::span<const double> potential, std::optional<int> data_set = std::nullopt);

} // namespace sq3::calc_cbr_states_mod
