// The quantum states of a run: per carrier (1 electrons, 2 holes) and per
// quantum cluster the k.p state and the single-band states, with the tables
// that hold eigenvalues, spinors and wave functions. A table that no step
// has allocated is empty. Indices count from 1, the first fastest.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

namespace sq3::quantum_solutions {

using complex8 = std::complex<double>;

// A table of any rank, first index fastest.
template <class T, int Rank> struct table {
    std::array<int, Rank> extents{};
    std::vector<T> values;
    bool allocated = false;

    void allocate(const std::array<int, Rank>& e, const T& v = T{}) {
        extents = e;
        std::size_t n = 1;
        for (int x : e)
            n *= static_cast<std::size_t>(x > 0 ? x : 0);
        values.assign(n, v);
        allocated = true;
    }
    int extent(int d) const { return extents[static_cast<std::size_t>(d - 1)]; }
};

// One k.p state of a quantum cluster, its fields in the order in which the
// raw k.p files copy them.
struct kp_state {
    int num_ev = 0;                         // number of eigenvalues
    int num_bc = 1;                         // boundary variants: 1, or 2 with a mixed boundary condition
    table<double, 4> eigenvaluesv;          // (eigenvalue, variant, superlattice K, k-parallel point)
    table<complex8, 6> spinorm;             // (component, grid point, eigenvalue, variant, K, k-parallel)
    double energy_limit = 0.0;              // energy limit for eigenstates, current
    double energy_limit_input = 0.0;        // the same as given in the input
    std::string separation_model;           // 10 characters
    std::string kp_model;                   // "4x4", "6x6" or "8x8"
    std::array<std::string, 3> boundary{};  // per domain axis, 3 characters each
    double boundary_value = 0.0;            // the real that follows the boundary conditions
    int num_kpar = 0;                       // number of k-parallel points
    int kpar_value = 0;                     // the integer that follows it
    std::string kpar_method;                // "1D", "2D", "DO" or "--"
    std::string krange_method;              // 24 characters
    double krange_value = 0.0;              // k-range value
    int kgrid_half_x = 0, kgrid_half_y = 0; // half-widths of the 2D k-point grid
    table<double, 1> superlattice_first;    // first superlattice table
    table<double, 1> kpar_x;                // x components of the k-parallel points
    table<double, 1> kpar_y;                // y components (k along a wire)
    table<int, 2> kgrid_map;                // k-point map of the 2D grid
    table<double, 1> kpar_weights;          // weights of the k-parallel points
    table<double, 1> superlattice_second;   // second superlattice table
    std::array<int, 3> kpar_counts{};       // three counts of the k-parallel sampling
    int kpar_counts_value = 0;              // the integer that follows them
    int bz_case = 0;                        // Brillouin-zone integration case of the 2D k grid
    int bz_value = 0;                       // the integer that follows it
    double closing_value = 0.0;             // the real that closes the state
};

struct kp_carrier {
    bool allocated = false;    // the carrier's list of states exists
    std::vector<kp_state> qcv; // one per quantum cluster
};

// One single-band state: one Schroedinger equation of a carrier in a cluster.
struct sg_state {
    int ne = 0, nb = 0, nc = 0;      // extents of the eigenvalue table
    table<double, 3> eigenvaluesv;   // (ne, nb, nc)
    table<double, 4> psiv;           // real wave functions (grid point, ne, nb, nc)
    table<complex8, 4> psi_complexv; // complex wave functions
    double energy_limit = 0.0, energy_limit_input = 0.0;
    std::string separation_model; // 10 characters
};

struct sg_cluster {
    std::vector<sg_state> equations;
};
struct sg_carrier {
    bool allocated = false;
    std::vector<sg_cluster> qcv; // one per quantum cluster
};

// kpchargev[0] electrons, [1] holes; empty: the store does not exist.
extern std::vector<kp_carrier> kpchargev;
extern std::vector<sg_carrier> sgchargev;

void reset();

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

// Per quantum cluster: which carriers use a k.p model, and the number of
// single-band equations per carrier.
struct quantum_model {
    bool kp_electrons = false, kp_holes = false;
    std::array<int, 2> num_sg{};
};
extern std::vector<quantum_model> def_quantum_modelsm;
// Whether the single-band wave functions are complex.
extern bool psi_complex;

// Whether cluster q (from 1) uses a k.p model for electrons or holes.
bool check_if_any_kp(int q);
bool psi_complexl();

void reset();

} // namespace sq3::quantum_models
