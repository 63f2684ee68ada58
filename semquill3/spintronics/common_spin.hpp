// State of the two-dimensional spin-resolved NEGF mode: its settings, read
// from "$NEGF-spintronics", the device and energy grids, the physical
// constants and couplings, and the work arrays of one call of the mode; plus
// the reader that fills the settings and creates the mode's output tree.
//
// Numbering. The device has nx x ny grid points (i, j), x along the first
// axis of the main grid; point p = i + nx*(j - 1) (x fastest). Without spin
// a device vector has nx*ny entries. With spin it has N = 2*nx*ny: in the
// dense form (reorderedl false) spin up of point p is at p and spin down at
// nx*ny + p; in the band form (reorderedl true) spin up is at 2p - 1 and
// spin down at 2p. The leads sit at the edges: left (i = 1), right (i = nx),
// down (j = 1), up (j = ny); a left or right lead is indexed by site m = j,
// an up or down lead by m = i, spin down of site m after all spin-up sites
// (n + m, n the number of sites) in the dense form and at 2m in the band
// form. Lead codes: 1 left, 2 up, 3 right, 4 down.
//
// Units: energies in eV, lengths in Angstrom, magnetic fields in T entered
// into the matrices as energies, temperature in K, spin-orbit couplings in
// eV*Angstrom (the input gives eV*nm). The lead self-energies are stored
// divided by delta_x*delta_y; the retarded Green's function is stored per
// unit area (divided by delta_x*delta_y).
//
// Every array has lower bound 1 and is allocated at run time; the driver of
// the mode allocates them at its set-up and releases them at its end. The
// device matrix leftm (with spin) and the band matrix abm are allocated by
// the matrix build when it finds them unallocated.
#pragma once

#include "green/negf_array.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>

namespace sq3::global_variables_spin {

using complex8 = std::complex<double>;

extern bool negf_spintronicsl;
extern std::string negfspindirectoryc;
extern std::string negfspindirtransmissionsc;
extern bool include_spinl;
extern bool scatteringl;
extern int scattering_iterations;
extern double bia_coupling; // eV nm
extern double sia_coupling; // eV nm
extern bool calculatecontactleftl, calculatecontactrightl, calculatecontactupl, calculatecontactdownl;
extern bool calculatetransmissionl;
extern bool contactsleftandrightl;
// Set at program start only; the reader changes it but does not reset it.
extern bool reorderedl;
// Change of the density between two passes of the scattering iteration.
extern double conv_density;
// Length of workv.
extern int dim_work;

// Device matrices of the current energy: the inverse retarded Green's
// function in dense form (N, N) and in LAPACK band form ((3*kl + 1), N) with
// kl = nx (spinless) or 2*nx + 1 (with spin); pivots; the retarded Green's
// function (N, N) and its diagonal on the grid ((nx, ny) spinless, (2*nx,
// 2*ny) with spin: spin up of (i, j) at (i, j), spin down at (nx + i, ny + j)).
extern negf_array<complex8, 2> leftm, abm, greenrm, diag_greenrm, spin_non_diag_greenrm;
extern negf_array<int, 1> ipiv;
// Per energy (one column per energy index, N rows): the diagonals of the
// retarded and the lesser Green's function, the scattering self-energies.
extern negf_array<complex8, 2> int_greenrm, int_greenlm, selfrm, selflm;
// Lead self-energies of the current energy, divided by delta_x*delta_y:
// (ny, ny) or (2*ny, 2*ny) for left and right, (nx, nx) or (2*nx, 2*nx) for
// up and down.
extern negf_array<complex8, 2> left_contact_selfm, right_contact_selfm, up_contact_selfm, down_contact_selfm;
// Transverse modes of the leads: eigenvalues (n, or 2n with spin: the
// spin-up copy first) and eigenvectors in the columns ((n, n) or (2n, 2n)).
extern negf_array<double, 1> eigen_leftv, eigen_rightv, eigen_upv, eigen_downv;
extern negf_array<double, 2> left_vectorm, right_vectorm, up_vectorm, down_vectorm;
// Work space of the symmetric eigensolver (dim_work entries).
extern negf_array<double, 1> workv;
// Densities: spinless (nx, ny); with spin (nx, ny, 2), third index 1 spin up.
extern negf_array<complex8, 2> densitym;
extern negf_array<complex8, 3> spin_densityt3, spin_correlationt3, old_densityt3;
extern negf_array<complex8, 3> x_spin_currentt3, y_spin_currentt3;
extern negf_array<complex8, 2> greenlm;
// The energy grid (ne).
extern negf_array<double, 1> e_mappingv;
// Conduction-band profile of the device (nx, ny), eV.
extern negf_array<double, 2> potentialm;

} // namespace sq3::global_variables_spin

namespace sq3::numerical_constants_spin {

extern int nx, ny;
extern double length, height;   // device extent in x and y, Angstrom
extern double delta_x, delta_y; // grid spacings, Angstrom
extern int ne;
extern double min_e, max_e; // eV
extern double start_time, end_time;

} // namespace sq3::numerical_constants_spin

namespace sq3::physical_constants_spin {

extern double elementary_charge;              // A s
extern double planck_constant_evs;            // eV s
extern double temperature;                    // K
extern double mass;                           // free-electron masses
extern double mass_density;                   // kg per cubic Angstrom
extern double sound_velocity;                 // Angstrom/s
extern double acoustic_deformation_potential; // eV
extern double kinetic_x, kinetic_y;           // hopping energies, eV
extern double rashba_x, rashba_y;             // eV Angstrom
extern double bia_x, bia_y;                   // eV Angstrom
extern double magnetic_x, magnetic_y;
extern double bx_field, by_field, bz_field; // the device's field, T
extern double bx_field_left, by_field_left, bz_field_left;
extern double bx_field_right, by_field_right, bz_field_right;
extern double bx_field_up, by_field_up, bz_field_up;
extern double bx_field_down, by_field_down, bz_field_down;
extern double mu_left, mu_right, mu_up, mu_down;
extern bool magnetic_contactsl;
extern bool periodicl;
extern negf_array<double, 1> mu_upv, mu_downv;
extern double potential_left, potential_right, potential_up, potential_down;
extern double b_field_left, b_field_right, b_field_up, b_field_down;

} // namespace sq3::physical_constants_spin

namespace sq3::spin_arrays {

// "Error: Allocation failed. - " and the label, then the stop.
[[noreturn]] void allocation_failed(std::string_view label);

// Gives the array the extents (all lower bounds 1) unless it already has
// them; an array that has them keeps its values, a new one is zeroed. A
// refused allocation stops the run naming the label.
template <class T, int Rank>
void ensure(negf_array<T, Rank>& a, const typename negf_array<T, Rank>::bounds_type& extents,
            std::string_view label) {
    if (a.allocated()) {
        bool same = true;
        for (int d = 1; d <= Rank; ++d)
            same = same && a.lbound(d) == 1 && a.extent(d) == at1(extents, d);
        if (same) return;
        a.deallocate();
    }
    if (!a.allocate(extents)) allocation_failed(label);
}
// Releases every work array of the mode.
void release_all();

} // namespace sq3::spin_arrays

namespace sq3::get_control_negf {

// Reads every entry of "$NEGF-spintronics"; without the section the start
// values stay and nothing is created.
void get_control_negf_spin();

} // namespace sq3::get_control_negf
