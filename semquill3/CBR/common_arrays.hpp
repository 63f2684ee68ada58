// The arrays of the self-consistent CBR device: a rectangular 2D grid of
// n_x x n_y nodes (device_constants_cbr_example) with materials on the cells
// between them. Node p = 1 .. n_x n_y, x fastest; cell (x, y), x = 0 .. n_x,
// y = 0 .. n_y, so node (x, y) is the common corner of the cells (x-1, y-1),
// (x, y-1), (x-1, y) and (x, y). Node arrays count from 1, cell arrays from 0.
//
// allocatecommonarrays and allocateleads hold them once per run of the
// double-gate device; calling either again while they are held stops the run
// naming the array. The look-ups turn cell values into node and link values;
// matvec_sg_arpack2d is the product of the device Hamiltonian held on the
// diagonals of hamiltoncbr.
#pragma once

#include "CBR/five_point.hpp"
#include "numerical_library/farray.hpp"

#include <span>

namespace sq3 {

// Values over the cells (0 .. n_x, 0 .. n_y), with `components` values per
// cell when it is above 0 (component first).
template <class T> class cell_array {
  public:
    void allocate(int n_x, int n_y) { v_.allocate({1, n_x + 1, n_y + 1}); }
    void allocate(int components, int n_x, int n_y) { v_.allocate({components, n_x + 1, n_y + 1}); }
    void deallocate() { v_.deallocate(); }
    bool allocated() const { return v_.allocated(); }
    T& operator()(int x, int y) { return v_(1, x + 1, y + 1); }
    const T& operator()(int x, int y) const { return v_(1, x + 1, y + 1); }
    T& operator()(int c, int x, int y) { return v_(c, x + 1, y + 1); }
    const T& operator()(int c, int x, int y) const { return v_(c, x + 1, y + 1); }

  private:
    array3<T> v_;
};

} // namespace sq3

namespace sq3::common_arrays {

extern array3<double> bound_states;          // (lead, 40, device point)
extern array2<double> bound_state_energiesm; // (lead, 40), eV
extern array1<int> num_bound_statesv;        // (lead)
extern array1<double> deriv_dens;            // (device point)
extern array1<double> dopant_densityv;       // (device point)
extern cell_array<int> material_grid_xy;
extern cell_array<double> cb_grid_xy;       // conduction-band edge, eV
extern cell_array<double> inv_meff_grid_xy; // three inverse masses per cell, 1/m0
extern cell_array<double> eps_grid_xy;      // dielectric constant
extern cell_array<double> dopand_grid_xym;  // dopant density
// Filled by the device set-up of the double-gate transistor.
extern array1<double> band_edge, eps;
extern array2<double> inv_effective_mass;
extern int num_resonances;
extern array1<double> resonance_energiesv;

void reset();

// Also holds the energy grid, the transmission (3 valleys first), the node
// potentials (device_constants_cbr_example) and the exchange and correlation
// potentials (potentials) of the device. Needs num_energy_gridpoints,
// num_leads, devicegridpoints, n_x and n_y.
void allocatecommonarrays();

} // namespace sq3::common_arrays

namespace sq3::leads {

extern array2<int> num_modes; // (lead, valley)
extern array2<int> contacts;  // (n_x, n_y): contact map of the node grid
// Filled by the lead set-up of the double-gate device: the hopping energy
// (eV) of each lead mode (lead, mode), and the sizes of its contact space.
extern array2<double> couplingm;
extern int max_contact_size;
extern array1<int> max_num_modes, dim_matv;

void reset();

// Also holds leads_cbr::low_contact_edge (lead, 3) and
// neumannboundaryconditionv (device point).
void allocateleads();

} // namespace sq3::leads

namespace sq3::hamiltoncbr {

// Diagonals of the device Hamiltonian over the nodes, held in `matrix`.
extern five_point::diagonals matrix;

void reset();

} // namespace sq3::hamiltoncbr

namespace sq3::eigensolver_arpack_routines2d {

// y = H x for the n nodes, d the main diagonal; terms whose column lies
// outside 1..n are left out. w is not read.
void matvec_sg_arpack2d(int n, std::span<const double> d, std::span<const double> x, int w,
                        std::span<double> y);

} // namespace sq3::eigensolver_arpack_routines2d

namespace sq3::material_to_phys_grid {

// Dielectric constant on the link between neighbouring nodes i and j: the
// mean over the two cells beside it.
double get_eps_ij(int i, int j);
// Conduction-band edge at node i (eV): the mean over its four cells.
double get_band_edge(int i);
// Inverse effective mass of valley v (1..3) on the link between neighbouring
// nodes i and j; the mass component follows valley and link direction.
double get_mass_ij(int v, int i, int j);

} // namespace sq3::material_to_phys_grid
