// The one place through which quasi-Fermi levels are installed. It keeps the
// classical levels fermi_level::fermi_nv / fermi_pv (one per address) and
// the levels attached to the quantum states of every quantum cluster
// (fermi_sgchargev for single-band, fermi_kpchargev for k.p states) in step:
// setnewfermilevel installs a whole level vector of one carrier and carries
// it onto the quantum grid; the setters below fix constant levels on a
// region or quantum cluster, a linear profile across a 1D region cluster,
// and the levels the input fixes or imports.
//
// Carriers: "el" (electrons, fermi_nv, index 1) or "hl" (holes, fermi_pv,
// index 2). Level vectors hold one value per address 1 .. gitter::lengvecv
// in J; levels given in eV are multiplied by |electron_charge|. The module
// keeps no state between calls.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::modify_fermi_level {

// Installs the classical levels of the carrier and carries them onto every
// quantum cluster: without an address the whole vector (lengvecv entries;
// a quantum point takes the volume-weighted mean of its node's copies);
// with one, the single entry levels[0] at that address and the first
// quantum point in cluster-then-point order that holds it.
void setnewfermilevel(std::span<const double> levels, std::string_view chargec,
                      std::optional<int> adr = std::nullopt);

// Writes fermi_nv or fermi_pv: the whole vector, or the entry at the address.
void modifyclassicalfermilevels(std::string_view chargec, std::span<const double> levels,
                                std::optional<int> adr = std::nullopt);

// Sets the quantum Fermi arrays of carrier 1 or 2 of quantum cluster num_qc
// to `level` (J) at local point i_qc, or at all its points.
void modifyfermilevelquantumpoints(int carrier, int num_qc, double level,
                                   std::optional<int> i_qc = std::nullopt);

// A constant level (eV) on quantum cluster `cluster_number`; with mode
// "all-Fermi-levels" also the classical level of every address of every
// quantum cluster, with "quantum-Fermi-level" only the quantum levels.
void applyfermitoquantumcluster(int cluster_number, std::string_view chargec, double level,
                                std::string_view qm_or_allc);

// The input's constant levels of every quantum cluster ("all-Fermi-levels").
void applyfermileveltoquantumclusters();

// A constant level (eV) on the addresses of region cluster `cluster_number`
// and 0 on every other address, for both carriers when chargec is empty,
// for "el" or "hl" alone, and for nothing with any other text.
void applyfermitoregioncluster(int cluster_number, double level, std::string_view chargec = "");

// The input's constant levels of every region cluster.
void applyfermileveltoregionclusters();

// 1D only, direction 1: both levels run linearly from `left` (eV) at the
// cluster's first node to `right` at the node past its last cell; the
// quantum levels and all other addresses stay as they are. A cluster without
// cells ends the run.
void applyfermitoregionclusterlinear(int cluster_number, double left, double right, int direction);

// The imported levels, then the region-cluster and quantum-cluster levels of
// the input.
void setfermilevelsmanually();

} // namespace sq3::modify_fermi_level
