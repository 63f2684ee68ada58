// The optical absorption of one quantum cluster of a one-dimensional device:
// the run-wide values the absorption calculation shares (optics1d), the check
// of the optics input at every device set-up and the reading of the
// header records of the state files an earlier run wrote.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>

namespace sq3::optics1d {

extern int numberofthreadsforoutput; // number of per-thread spinor files
extern std::string kind_kp_opticsc;  // k.p model size of the cluster: "6x6" or "8x8"
extern int num_k_points1d;           // k-parallel points to calculate
extern double k_max_optics;          // largest k-parallel [1/Angstrom]
extern int max_num_el1d;             // electron eigenvalues kept per k point
extern int max_num_hl1d;             // hole eigenvalues kept per k point
extern int num_quantumregion1d;      // quantum cluster of the optics
extern int num_kx1d, num_ky1d;       // k points per half axis in x and in y
extern double delta_k1d;             // k-grid spacing [1/Angstrom]
// Per k-parallel point: the thread whose spinor file holds its states and
// the point's record in that file.
struct k_parallel_entry {
    int thread = 0;
    int record = 0;
};
extern array1<k_parallel_entry> k_parallel_tablev;
extern double e_min_states1d, e_max_states1d; // energy window of the states [eV]
extern double e_p;                            // cluster average of the Kane energy [eV]
extern double refractive_index;               // square root of the average static dielectric constant
extern double fermilevel_el, fermilevel_hl;   // quasi-Fermi levels of the optics [eV]
extern double device_thickness;               // thickness of the absorbing layer (internal length unit)
extern int num_e_gridpoints;                  // number of photon energies
extern array1<double> e_gridv;                // photon energies [eV]
extern double e_step1d;                       // their spacing [eV]
extern std::array<std::complex<double>, 3> polarization_cmplxv; // unit polarisation, calculation axes
extern std::array<double, 3> pol_vec_1_calcv, pol_vec_2_calcv;  // the two real vectors, normalised

void reset();

} // namespace sq3::optics1d

namespace sq3::mod_generate_optics1d {

// Fills optics1d for the optics cluster: the k-parallel sampling of its k.p
// states, the cluster averages, the quasi-Fermi levels, the device
// thickness, the photon-energy grid and the complex polarisation vector;
// with states read back it sizes the state store for them.
void generate_optics1d();

// Cluster averages over the quantum grid points of cluster num_qc: the
// quasi-Fermi level of carrier "el" or "hl" in eV, and the square root of the
// static dielectric constant.
double get_fermi_level(int num_qc, std::string_view chargeC);
double getaveragerefractiveindex(int num_qc);
// Ten times the mean first lattice constant over the material grid points
// of cluster num_qc, each at its own alloy content. A cluster number out of
// range, and a cluster without material grid points, stop.
double getaveragelatticeconstant(int num_qc);
// Length of the device along the first axis (internal length unit).
double get_device_length();

// Storage of the states of the optics cluster: eigenvalues (n_el or n_hl per
// point, num_k points), one spinor set of 8 components on n_points points,
// and the per-point state counts.
void allocate_kp_optics_1d(int num_k, int n_el, int n_hl, int n_points);
void deallocate_kp_optics_1d();

// The unit complex polarisation vector mag a + exp(i pi phase) b of the two
// real vectors a and b (each normalised first; a zero vector stays zero).
std::array<std::complex<double>, 3> complex_polarization(std::array<double, 3> a, std::array<double, 3> b,
                                                         double mag, double phase);

// Names of the two header files in the optics directory.
inline constexpr std::string_view eigenvalues_el_file = "optics_out_eigenvalues_el1D.txt";
inline constexpr std::string_view eigenvalues_hl_file = "optics_out_eigenvalues_hl1D.txt";

// The spinor file of carrier "el" or "hl" written by thread `thread`.
std::string spinor_file_name(std::string_view carrier, int thread);

// With optics switched on: the device must be one-dimensional and the optics
// cluster must use a k.p model the absorption can use; with states read
// back, the header and spinor files must exist. Every failure stops
// the run after its message lines.
void checkoptics();

// Reads the header records of both eigenvalue files in `directory`
// into optics1d and control_optics (the hole file's records 1 to 7 remain in
// effect) and prints what
// it read. A record that cannot be read stops the run naming file, line and
// value.
void read_specifications1d(std::string_view directory);

} // namespace sq3::mod_generate_optics1d
