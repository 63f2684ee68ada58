// The k.p results of one carrier at an output step. For every quantum
// cluster whose k.p model serves the carrier ("el" or "hl"; a cluster whose
// one model serves both carriers is written for both) and every k-parallel
// point and superlattice K vector of the requested ranges the eigenvalue
// table
//   F kp_ M eigenvalues _qc Q _ C P K _ D _ B S .dat
// lists each state's number, energy (eV) and band character: the derived
// sums (zincblende P_CB, P_HH, P_LH, P_SO; wurtzite P_CB, P_HH,
// P_other_holes), their total and the eight weights. F: the directory; M:
// the model ("8x8", "6x6", "4x4"); Q: the cluster in three digits; C: the
// carrier; P: "_kpar" and four digits, blank when only point 1 is written;
// K: the superlattice suffix (blank outside a superlattice); D: "1D", "2D",
// "3D"; B: the boundary-condition text of the cluster; S: "_ind" and the
// step in three digits when a step is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::out_routines {

// The requested ranges of one carrier: eigenvalue numbers, k-parallel
// points and superlattice K vectors, each from its minimum to its maximum.
struct kp_output_ranges {
    int ev_min = 1, ev_max = 1;
    int kpar_min = 1, kpar_max = 1;
    int ksl_min = 1, ksl_max = 1;
};

// Carrier index 1 for "el", 2 for "hl"; any other word stops the run with
// "Error <routine>: chargeC ill-defined.".
int kp_carrier_index(std::string_view chargeC, std::string_view routine);

// The k.p model ("8x8", "6x6", "4x4") of cluster qc when it serves the
// carrier, else empty.
std::string kp_model_for(int qc, std::string_view chargeC);

// The eigenvalue tables. Ranges outside what was computed are reported on
// standard output and narrowed; a 3D run writes k-parallel point 1 only.
void write_kp_eigenvalues(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                          std::optional<int> step = std::nullopt);

// The eigenvalue tables, then the states themselves; scale multiplies the
// probability densities, shift adds files of the densities lifted to their
// energies, resolution is the output resolution of 2D and 3D fields.
void ev_and_ef_out_kp(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                      double scale, bool shift, bool resolution, std::optional<int> step = std::nullopt);

} // namespace sq3::out_routines
