// The column files of the k.p states of a one-dimensional structure.
//
// write_kp_state1d writes one state: the probability density, summed and
// per spinor component,
//   F kp_ M _ C 1D S _qc Q _psi_squared N P K _ B .dat
// and with complex wave functions the real and imaginary parts of every
// component in the same name with "_psi" in place of "_psi_squared". Both
// only with the k.p spinor output on. F: the directory; M: the model; C:
// the carrier; S: "_ind" and the step in three digits when a step is given;
// Q, N: the cluster and the state in three digits; P: "_kpar" and four
// digits; K: the superlattice suffix (blank outside a superlattice); B: the
// boundary condition, "dir" and "neu" for the two variants of "mix".
// Densities are written per nm (the store's per-Angstrom values times 10,
// amplitudes times sqrt(10)), times the caller's scale. A point at a
// material interface gives two rows 0.001 nm to either side of it.
//
// multi_kp_out1d writes for every k.p cluster of the carrier the list of
// k-parallel points (more than one), the files of every state of the
// ranges, and per k-parallel point and K vector three tables with one
// column per state: the energies on every row, the densities, and with
// shift the densities lifted to their energies.
#pragma once

#include "profiles/kp_state_output.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace sq3::out_routines {

// What write_kp_state1d hands back: the energy (eV) of the state, the
// positions (nm) of the rows and the scaled summed density on them.
struct kp_state_rows {
    double energy = 0.0;
    std::vector<double> position, density;
};

// The files of state iev at k-parallel point ikp and K vector isl of
// cluster iqc; charge 1 "el" or 2 "hl". A state outside the stored ones
// writes nothing and leaves `rows` as it was; `rows` must hold the cluster's
// row count otherwise.
void write_kp_state1d(int iqc, std::string_view chargeC, int charge, int iev, int ikp, int isl,
                      std::string_view directory, double scale, std::optional<int> step, kp_state_rows& rows);

void multi_kp_out1d(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                    double scale, bool shift, std::optional<int> step = std::nullopt);

} // namespace sq3::out_routines
