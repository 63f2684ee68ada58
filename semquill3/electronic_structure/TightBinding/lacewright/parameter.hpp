// Run-wide state of one run of the atomistic tight-binding engine: its record
// types (basis atoms, neighbour-list nodes, on-site and coupling tables, list
// nodes, dense blocks), one instance of every engine variable, the fixed size
// limits, and the tolerant comparisons `equiv_val` / `equiv_vec` with which the
// engine decides whether two lengths, coordinates or energies are the same.
//
// Units inside the engine: lengths in Angstrom, energies in eV. Arrays are
// 1-based through at1; a two-index array holds one item per element (e.g.
// `coord` is one 3-vector per atom). Text values are fixed-width fields,
// blank-padded, compared without trailing blanks and case-sensitively.
//
// A dynamic array that may be unset (no storage) as opposed to set with zero
// length is an std::optional<std::vector<T>>: the print-outs tell the two
// apart. The whole state is put back to its start values by reset(), which is
// registered with run_state and called at the start of every engine run.
#pragma once

#include "common/fortran_text.hpp"

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::lacewright {

// A fixed-width text field of N characters: assignment truncates or pads
// with blanks, comparison ignores trailing blanks and is case-sensitive.
template <std::size_t N> class fixed_text {
  public:
    fixed_text() : v_(N, ' ') {}
    fixed_text(std::string_view s) : v_(N, ' ') { assign(s); }
    fixed_text(const char* s) : fixed_text(std::string_view(s)) {}
    fixed_text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    fixed_text& operator=(const char* s) { return *this = std::string_view(s); }
    // The full field, trailing blanks included.
    const std::string& str() const { return v_; }
    std::string_view trimmed() const { return fortran_text::trim(v_); }
    friend bool operator==(const fixed_text& a, const fixed_text& b) { return a.trimmed() == b.trimmed(); }
    friend bool operator==(const fixed_text& a, std::string_view b) {
        return a.trimmed() == fortran_text::trim(b);
    }
    friend bool operator==(const fixed_text& a, const char* b) { return a == std::string_view(b); }

  private:
    void assign(std::string_view s) {
        v_.assign(N, ' ');
        std::copy_n(s.begin(), std::min(N, s.size()), v_.begin());
    }
    std::string v_;
};

using element_name = fixed_text<2>;
using file_name_text = fixed_text<100>;

// Lattice translations tried around an atom have components in -latt_max..latt_max.
inline constexpr int latt_max = 1;
inline constexpr int n_latt_vector = (2 * latt_max + 1) * (2 * latt_max + 1) * (2 * latt_max + 1);

// The link of a singly linked list node. Destroying a node releases the nodes
// after it one by one, so a list of any length is released without recursion.
template <class Node> struct list_link {
    std::unique_ptr<Node> next;
    list_link() = default;
    list_link(list_link&&) noexcept = default;
    list_link& operator=(list_link&&) noexcept = default;
    ~list_link() {
        while (next) {
            std::unique_ptr<Node> after = std::move(next->next);
            next = std::move(after);
        }
    }
};

// The atoms of a cell, n atoms.
struct ion_basis {
    std::vector<std::array<double, 3>> coord; // fractional, in units of the cell vectors
    std::vector<element_name> name;
    std::vector<std::array<int, 3>> planes; // atomic plane index along each cell direction
    std::vector<int> object;                // object (material region) of each atom
    std::vector<std::array<int, 2>> interf; // allocated with the others; holds no data
};

// One atom's neighbour list (one node per atom, in atom order), m entries.
struct nearest_neighbour : list_link<nearest_neighbour> {
    std::optional<std::vector<double>> dist;            // Angstrom
    std::optional<std::vector<std::array<int, 3>>> vec; // lattice translation, components -1..1
    std::optional<std::vector<int>> ind;                // basis index of the neighbour
    std::optional<std::vector<int>> order;              // shell: 0 for the atom itself
    int n_coupled = 0;
};

// Couplings of one pair of elements at one neighbour order, c couplings.
struct pair_coupling {
    std::optional<std::vector<double>> energy; // eV
    std::optional<std::vector<double>> dist;   // distance scaling exponent
    std::optional<std::vector<fixed_text<5>>> coupling;
    std::vector<int> ind_ref;
    double ref_dist = 0.0; // Angstrom
    std::array<element_name, 2> ions;
    int order = 0;
};

struct mat_pair_coupling {
    std::vector<pair_coupling> pair;
};

// On-site parameters of one element of one object: s states, t spin-orbit entries.
struct ion_orbit {
    std::optional<std::vector<double>> energy;    // eV
    std::optional<std::vector<double>> so_energy; // eV
    std::optional<std::vector<fixed_text<6>>> state;
    std::optional<std::vector<fixed_text<1>>> so_orb;
    std::vector<int> ind_ref;
    element_name name;
};

struct mat_ion_orbit {
    std::vector<ion_orbit> ion;
};

struct names : list_link<names> {
    std::vector<element_name> nbr;
};

struct dps : list_link<dps> {
    std::vector<double> nbr;
};

// Two node types of the list family that the engine does not use: a list of
// integers (its array may be absent) and one complex value.
struct ints : list_link<ints> {
    std::optional<std::vector<int>> nbr;
};

struct cplxs : list_link<cplxs> {
    std::complex<double> nbr{};
};

struct strings {
    std::vector<fixed_text<200>> files;
};

// A dense block of the Hamiltonian, stored by columns.
struct matrix {
    int rows = 0;
    int cols = 0;
    std::vector<std::complex<double>> mat;
};

struct parameter_state {
    // A. Lattice and atom basis
    // The supercell vectors [Angstrom]: at1(prim, k) is vector k (column k of
    // the cell matrix); an atom at fractional c lies at the sum of c_k times vector k.
    std::array<std::array<double, 3>, 3> prim{};
    ion_basis basis;
    int n_basis = 0;
    std::array<std::array<int, 3>, n_latt_vector> latt_vector{};
    std::array<double, 3> matrix_start{};
    std::array<double, 3> matrix_end{};
    std::array<int, 3> max_planes{};
    std::array<double, 3> plane_dist{};
    fixed_text<3> periodic_bc;
    std::vector<double> u_par;

    // B. Neighbour lists and tolerances
    std::unique_ptr<nearest_neighbour> start_near;
    nearest_neighbour* current_near = nullptr;
    std::unique_ptr<nearest_neighbour> new_near;
    int max_near = 0;
    double accur = 0.0; // percent
    bool fuzzy = false;
    double emach = 0.0;
    std::vector<std::array<double, 2>> nn_dist;
    std::vector<int> n_dg;
    int n_dg_bond = 0;
    bool test = false;

    // C. Parameter tables and orbital states
    std::vector<mat_ion_orbit> ion_data;
    std::vector<mat_pair_coupling> pair_data;
    bool relat = false;
    int n_spin = 1;
    std::vector<int> n_st;
    double d_h = 0.0;
    double e_h = 0.0;

    // D. Objects and alloys
    std::vector<file_name_text> shape_file;
    std::vector<bool> well_flag;
    std::vector<double> QW_start;
    std::vector<double> QW_end;
    std::vector<bool> is_alloy;
    std::vector<double> alloy_conc;
    bool alloy_flag = false;
    bool alloy_random = false;
    int n_alloy = 0;

    // E. Hamiltonian and solvers
    int n_ham = 0;
    std::array<double, 3> veck{};
    std::vector<double> pot_data;
    bool potential_flag = false;
    std::vector<int> a;
    std::vector<std::complex<double>> ab;
    int n_sparse = 0;
    int n_value = 0;
    bool diag_flag = false;
    fixed_text<20> diag_method;
    int num_ev = 0;
    int max_iterations = 0;
    double tolerance = 0.0;
    std::complex<double> sigma{};
    bool eigenstates_flag = false;
    bool conduction_flag = false;
    bool valence_flag = false;
    std::array<double, 2> lambda_conduction{};
    std::array<double, 2> lambda_valence{};
    double lambda = 0.0;
    std::array<double, 10> energy{};
    fixed_text<20> sparse_format;
    int ioutput_flag = 0;
    int basis_flag = 0;

    // F. File names and input-output state
    file_name_text path;
    file_name_text parse_file;
    file_name_text state_file;
    file_name_text k_file;
    file_name_text strain_path;
    file_name_text potential_file;
    file_name_text eigenvalues_file;
    file_name_text eigenstates_file;
    file_name_text index_file;
    file_name_text ham_file;
    file_name_text basis_file;
    file_name_text basis_coord_file;
    fixed_text<200> file_name;
    fixed_text<300> long_file_name;
    int file_num = 0;
    bool error = false;
    int err = 0;
    fixed_text<500> read_format;
    fixed_text<500> write_format;
};

// The engine's run-wide state.
extern parameter_state parameter;

// Puts every engine variable back to its start value; the engine calls it at
// the start of each run.
void reset();

// Whether x and y count as equal: both within emach of zero; else, in
// absolute mode (fuzzy false), |x - y| <= 0.001; in relative mode the
// difference relative to the smaller magnitude is below accuracy / 100.
bool equiv_val(double accuracy, double x, double y);
// Element i tells whether v(i) counts as equal to y (same rules, except that
// two values near zero are not equal by that alone in relative mode).
std::vector<bool> equiv_vec(double accuracy, std::span<const double> v, double y);
// One element of equiv_vec.
bool equiv_element(double accuracy, double v, double y);

} // namespace sq3::lacewright
