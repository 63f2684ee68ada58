// Densities of states from computed eigenvalues.
//
// The energy grid runs from dos_energyminimum to dos_energymaximum in
// dos_points equidistant energies e(1..n), spacing dE. Bin i is the closed
// interval [e(i) - dE/2, e(i) + dE/2], cut to [e(1), e(n)] at both ends, so
// an energy on the border of two bins counts in both and one at e(1) only in
// bin 1. Energies outside the window count nowhere.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The Brillouin-zone integration and the writer of the k.p subband DOS
// belong to the Monte Carlo code. They are reached through replaceable
// entries (a test puts stand-ins in); reset() (through run_state) puts back
// the entries that call that code.
namespace sq3::dos_services {

// energies(ev, ikx, iky), ev fastest, ikx = 0..numkx, iky likewise (the
// first quadrant, node (0, 0) at k = 0): the k.p eigenvalues (eV) of cluster
// iqc; from_file 0 takes the stored k.p solutions.
extern std::function<void(std::string_view chargeC, int iqc, int num_ev, int numkx, int numky,
                          std::string_view model, int from_file, std::vector<double>& energies)>
    getenergydispersion;
// Fills the summed DOS (2 x points: DOS, energy) and the DOS per subband
// (num_ev x points) from the energies on the grid.
extern std::function<void(int dim_k, int num_bands, int nkx1, int nkx2, int nky, int num_bands2,
                          std::string_view lattice, double delta_k, std::span<const double> energies,
                          std::span<double> velocity, double emin, double emax, int points,
                          matrix_view<double> sgdos, matrix_view<double> dos)>
    gendos_driver;
// Writes the DOS files of one carrier and cluster.
extern std::function<void(std::string_view chargeC, int points, matrix_view<const double> sgdos,
                          matrix_view<const double> dos, int num_ev, double k_par_max,
                          std::string_view directory, std::optional<int> index)>
    write_dos;

void reset();

} // namespace sq3::dos_services

namespace sq3::out_routines {

// The DOS of the k.p subbands of every quantum cluster of a 1D structure,
// for electrons and holes treated by k.p with states on the full k-parallel
// grid. A cluster without k.p carrier is skipped. Wurtzite stops the run.
void outputdos(std::string_view directory, std::optional<int> index = std::nullopt);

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
