// The measure the states of a quantum cluster are normalised with, which
// every result that sums over them takes from here: overlaps and matrix
// elements, integrated densities, expectation values and the averaged
// masses. (The full-band background divides by the cluster volume of
// getquclustervolume, which closes a periodic axis as these measures do.)
//
// States of a cluster with no periodic axis are normalised over the node
// volumes norm_sgv (half cells at the ends of the domain). On a periodic
// axis the Hamiltonian closes the period with one more cell, from the
// cluster's last node to its first, which the node volumes lack; its states
// are normalised over the boxes of the rows it is assembled on, the closing
// cell included, and so is every sum over them. A result of a periodic
// structure then does not depend on where its period starts.
//
// Measures are in Angstrom^dim, one per node of the cluster in its own node
// order. The single-band main region of a CBR run is closed by its contacts
// whatever the words of its quantum model (its Hamiltonian takes Dirichlet
// and Neumann conditions alone): its measure is that of a cluster with no
// periodic axis.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace sq3::state_measures {

// How the rows of an assembly close a periodic axis: box integration over
// the cluster's own last cell; the single-band finite differences and the
// one-dimensional schemes over the mean of its first and last cells; the
// k.p finite differences take no closing cell: each end node counts its own
// end cell on both sides (the spacings of get_hv).
enum class closing { last_cell, mean_of_end_cells, own_end_cells };

// True where the word of a simulated axis is "per" (trailing blanks aside).
bool any_periodic(std::span<const std::string> words);

// The box of the row of every node of cluster num_qc for the boundary words
// `words` (one per simulated axis): the product over the axes of half the
// spacings below and above the node. Box integration (last_cell) takes the
// spacings of its assembly: a periodic axis closed with the cluster's last
// cell, nothing beyond a Neumann side of the cluster, the end spacing
// mirrored at the end of the domain. Finite differences take the spacings
// of theirs: the end spacing mirrored at the end of the domain, and where
// `c` says so a periodic axis closed with the mean of its end cells.
std::vector<double> row_boxes(int num_qc, std::span<const std::string> words, closing c);

// The measure states of cluster num_qc with the boundary words `words` are
// normalised with: the node volumes norm_sgv where no axis is periodic,
// otherwise row_boxes.
std::vector<double> of_states(int num_qc, std::span<const std::string> words, closing c);

// True where single-band states of cluster num_qc solved with the words
// `words` are those of a periodic cluster: an axis is periodic and the
// cluster is not the main region of a CBR run.
bool periodic_single_band(int num_qc, std::span<const std::string> words);

// The measure of states of cluster num_qc solved with no periodic axis (the
// device of a CBR run, which its contacts close): the node volumes.
std::vector<double> closed_states(int num_qc);

// The measure of single-band states of cluster num_qc solved with the words
// `words` by the single-band scheme of the run (box integration closing
// with the last cell, the others with the mean of the end cells); the node
// volumes for the main region of a CBR run.
std::vector<double> single_band_states(int num_qc, std::span<const std::string> words);

// The measure of the single-band states of entry num_deg of equation num_sg
// of carrier 1 (electrons) or 2 (holes) of cluster num_qc, from the words of
// that entry.
std::vector<double> single_band(int num_qc, int carrier, int num_sg, int num_deg);

// The measure of the stored k.p states of carrier 1 (electrons) or 2
// (holes) of cluster num_qc: the words they were solved with, closed as the
// k.p discretisation of the run closes them; the node volumes when the
// cluster holds no k.p states of the carrier.
std::vector<double> kp(int num_qc, int carrier);
// The closing of the k.p discretisation of the run.
closing kp_closing();

// True where the stored k.p states of carrier 1 or 2 of cluster num_qc
// were solved with a periodic axis.
bool kp_periodic(int num_qc, int carrier);

// Sums over the unknowns of the device grid weigh each with its volume,
// which at a node of a cluster is a share of the node volume: per node of
// cluster num_qc the factor that takes the node volume to the measure its
// k.p states of carrier 1 or 2 are normalised with; empty where they are
// normalised over the node volumes (no periodic axis).
std::vector<double> kp_node_scales(int num_qc, int carrier);

} // namespace sq3::state_measures
