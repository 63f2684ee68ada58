// What the exciton and screening outputs of a quantum dot share: the grid
// addresses of quantum cluster 1 with their local point numbers, the state
// model of the pair, checked access to the stored states of cluster 1, the
// charge of a carrier's density on the grid, and the result files.
//
// Index base: local points i = 1 .. N of cluster 1 (N = gitter::dim_qrv(1)),
// grid addresses 1 .. gitter::lengvecv; states and equations count from 1.
// Probability densities are held times 1e30 (1/m^3 -> a number of order 1),
// potentials in V, energies in eV.
#pragma once

#include "common/result_stream.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "numerical_library/farray.hpp"

#include <complex>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::out_routines3d::exciton_pair {

// The factor the densities are held with, removed again in the matrix elements.
inline constexpr double density_scale = 1e30;

// The grid addresses of quantum cluster 1 and the local point of each: pairs
// (address, i), built once per call so the transfers are linear in N.
struct cluster_points {
    std::vector<int> address;
    std::vector<int> local;
    int n = 0; // N, the points of cluster 1
};
cluster_points cluster1_points();

// grid = 0 outside cluster 1, factor * local(i) at the cluster addresses.
void scatter(const cluster_points& c, std::span<const double> local, double factor, std::span<double> grid);
// local(i) = grid at the address of point i.
void gather(const cluster_points& c, std::span<const double> grid, std::span<double> local);
// sum_i density(i) w(i) pot(i) / density_scale, w the measure the states of
// the density are normalised with on cluster 1.
double expectation(std::span<const double> density, std::span<const double> pot, std::span<const double> w);

// The potential of a carrier's charge: rhov = sign |e| density on the
// cluster addresses (0 elsewhere), phi = its linear Poisson solve (V).
void carrier_potential(const cluster_points& c, std::span<const double> density, double sign,
                       std::span<double> rhov, std::span<double> phi);

// "sg_1b", "kp_6b" or "kp_8b" from the model tables of cluster 1; nullopt
// when no rule matches. A k.p rule needs hole bands 1 to 3 in every material
// of the cluster: a table with fewer hole bands matches none.
std::optional<std::string> pair_mode(const quantum_models::quantum_reg_info& rec);
// The two lines that announce the mode.
void print_mode(std::string_view modec);

// Single-band equation sg of a carrier (1 electrons, 2 holes) in cluster 1;
// stops naming `routine` when it holds fewer than `states` states.
const quantum_solutions::sg_solution& sg_store(std::string_view routine, int carrier, int sg, int states);
// The k.p states of a carrier in cluster 1, checked the same way.
const quantum_solutions::kp_solution& kp_store(std::string_view routine, int carrier, int states);

// State s (first degeneracy entry and K vector): psi_copy(i) the real part,
// density(i) += |psi(i)|^2. Returns its eigenvalue.
double add_sg_state(const quantum_solutions::sg_solution& s, int state, std::span<double> psi_copy,
                    std::span<double> density);
// Spinor of state s into rows first_row .. of spinor (8 x N); density(i) =
// the sum of |component|^2 at point i when density is not empty.
void copy_kp_state(const quantum_solutions::kp_solution& s, int state, int first_row,
                   array2<std::complex<double>>& spinor, std::span<double> density = {});

// Opens a result file: appended to when the step is given and not -1, else
// written anew. Stops naming routine and file when it cannot.
result_stream open_result(const std::string& path, std::optional<int> step, std::string_view routine);
bool appends(std::optional<int> step);
// Records "(100(" ",A))" and "(100(" ", E14.6E3))".
std::string title_record(std::string_view text);
std::string data_record(std::initializer_list<double> values);
std::string data_record(std::span<const double> values);

// The potential of one output step's screening, once per step: whatever an
// earlier call of the same output step added to phiv is taken back before
// the next call adds its own (begin_output_step starts a new step).
void take_back_screening();
void keep_screening(std::span<const double> added);
void begin_output_step();

} // namespace sq3::out_routines3d::exciton_pair
