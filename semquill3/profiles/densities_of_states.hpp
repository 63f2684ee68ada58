// Densities of states from computed eigenvalues.
//
// The energy grid runs from dos_energyminimum to dos_energymaximum in
// dos_points equidistant energies e(1..n), spacing dE. Bin i is the closed
// interval [e(i) - dE/2, e(i) + dE/2], cut to [e(1), e(n)] at both ends, so
// an energy on the border of two bins counts in both and one at e(1) only in
// bin 1. Energies outside the window count nowhere.
#pragma once

#include <span>
#include <string_view>

namespace sq3::out_routines {

// 1 when emin <= e <= emax, else 0.
void deltafunctionenergyinterval(double emin, double emax, double e, double& result);

// dos(i) = w * (number of eigenvalues in bin i), w the degeneracy factor of
// equation isg of cluster iqc at (ideg, cluster material 1). A carrier other
// than "el" and "hl" stops the run.
void calculatedos(std::string_view chargeC, int iqc, int isg, int ideg, int n,
                  std::span<const double> energy_grid, double spacing, std::span<const double> eigenvalues,
                  std::span<double> dos);

// The local density of states of equation isg, degeneracy index ideg, of a
// 1D cluster: sum over its states of 10 w |psi(x)|^2 per bin, written as the
// field and the column file "filename" in directory (position in nm by
// energy). Nothing in 2D and 3D.
void outputlocaldos(std::string_view chargeC, int iqc, int isg, int ideg, std::string_view filename,
                    std::string_view directory);

// The density of states over a sweep: reads step + 1 records (sweep value
// and the max_ev - min_ev + 1 eigenvalues) of directory + name + ".dat" and
// writes the map "DOS_" + name over sweep value and energy; rows of later
// sweep points stay 0. Nothing without an active sweep.
void outputdos_sweep(std::string_view directory, std::string_view name, int step, std::string_view chargeC,
                     int iqc, int isg, int ideg, int min_ev, int max_ev);

} // namespace sq3::out_routines
