// The one-dimensional single-band state tables: for one quantum cluster,
// carrier, equation, degeneracy index and superlattice K vector, the states
// ev_min .. ev_max side by side over the position of the cluster's points.
//
// Tables (path + suffix): ".dat" the probability densities; "_shift.dat"
// the eigenvalues, the densities shifted by their eigenvalues and the edge
// energy of the equation; "_cmplx.dat" the wave functions as real and
// imaginary parts; "_cmplx_shift.dat" those shifted. Densities and wave
// functions are written per nm in one dimension (psi times sqrt(10), the
// density times 10, from the per-Angstrom normalisation of the store),
// times the caller's scale; the finite-difference states are written with
// the opposite sign. Positions in nm, energies in eV. A point at a
// material interface gives two lines, 0.001 nm left and right of it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::out_routines {

// Column headers: cell 1 = first; with ev_labels "ev_(nnn)[eV]" for
// min_ev .. max_ev; with dens_labels "psi^2_(nnn)" for each (complex form:
// "psi_re(nnn)" and "psi_im(nnn)" per state); with edge_label "E_edge[eV]".
// Each cell is left-aligned, padded or cut to `width`; cells the flags leave
// out keep what they held. The array must hold every cell asked for.
// Returns the number of cells filled.
int generate_header(std::string_view first, bool ev_labels, bool dens_labels, bool edge_label, int min_ev,
                    int max_ev, std::span<std::string> header, std::size_t width = 13);
int generate_header_cmplx(std::string_view first, bool ev_labels, bool dens_labels, bool edge_label,
                          int min_ev, int max_ev, std::span<std::string> header, std::size_t width = 13);

// Writes the tables of states ev_min .. ev_max. Returns without output when
// the cluster, the range, kSL or the degeneracy index lie outside the stored
// data; a carrier other than "el" and "hl" stops the run. With wavefunctions
// false (eigenvalues only), and for a K vector whose wave functions the store
// does not keep, the density table holds the eigenvalues and the edge energy
// as constant columns and the other tables their header alone. The shifted
// tables need `shift`, the complex ones the complex-wave-function output.
void multi_sg_1b_1d(std::string_view chargeC, int num_qc, int num_sg, int deg, int ev_min, int ev_max,
                    int kSL, std::string_view path, double scale, bool shift, bool wavefunctions,
                    std::optional<std::string_view> unused = std::nullopt);

} // namespace sq3::out_routines
