// The exciton of a quantum wire (2D run): the simulation plane (x, y) is the
// cross-section, the wire axis z is free. The trial state mixes the lowest
// single-band electron and hole states of the cross-section with complex
// coefficients and takes a Gaussian exp(-z^2/a^2) of the electron-hole
// distance along the wire; its energy is the kinetic energy of the relative
// motion along z, the Coulomb energy and the cost of the excited states.
//
// Units: atomic units throughout (lengths in Bohr radii a_H, energies in
// Hartree, masses in m0); coordinates read in nm and energies read in eV are
// converted on reading. Arrays count from 1; sums over the cross-section take
// the interior points i = 2..nx-1, j = 2..ny-1 only, each with the area
// dx(i) dy(j), dx(i) = (x(i+1) - x(i-1))/2.
//
// Module data `exciton2d` live for the run: initialize_problem fills them
// from the files the single-band output of the same step wrote (and replaces
// those of an earlier step); the functional rewrites the mixed envelopes, the
// reduced inverse mass and the four energy terms at every evaluation.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::exciton2d {

using cplx = std::complex<double>;

struct module_data {
    double epsilon = 0.0; // static dielectric constant
    int num_el_states = 0, num_hl_states = 0;
    std::vector<double> xv, yv;       // wave-function grid, a_H
    array3<cplx> vec_el_sbm;          // (nx, ny, num_el_states), each normalised
    array3<cplx> vec_hl_sbm;          // (nx, ny, num_hl_states)
    array2<cplx> vec_elm, vec_hlm;    // envelopes of the current mixture
    std::vector<double> el_env;       // state energies relative to state 1, Hartree
    std::vector<double> hole_env;     // the same for holes
    array2<double> im_el_zz_simm;     // inverse mass along the wire on the wave-function grid, 1/m0
    array2<double> im_hl_zz_simm;     //
    double imu = 0.0;                 // reduced inverse mass along the wire, 1/m0
    double kineticenergyout = 0.0;    // energy terms of the last evaluation, eV
    double coulombenergyout = 0.0;    //
    double electronenergiesout = 0.0; //
    double holeenergiesout = 0.0;     //
};

extern module_data data;

void reset();

// Fills the module from the files of the single-band output directory; in
// a sweep, from the state files of the step (sweep_index) that wrote them.
void initialize_problem(std::optional<int> sweep_index = std::nullopt);
// Stops at the line of "number-of-electron-states-for-exciton" or
// "number-of-hole-states-for-exciton" when the two-dimensional exciton of the
// run would read more wave-function files of band 1 of quantum cluster 1
// than the run writes: the states 1 .. count must be solved (its quantum
// model's number-of-eigenvalues-per-band) and inside the window of
// $output-1-band-schroedinger. Called after the input is read.
void check_state_counts();

// Maps a material-grid array m(nxmat, nymat) (cell centres plus the two
// borders) onto the wave-function grid s(nx, ny), nx = nxmat - 1 and
// ny = nymat - 1; other sizes stop the run.
void mat2sim(int nxmat, int nymat, const array2<double>& m, int nx, int ny, array2<double>& s);

// Reads as many energies (eV) as e has entries from an eigenvalue table.
void get_energies(const std::string& file_name, std::span<double> e);

// The mixture sum_k c(k) states(:, :, k), normalised; returns the factor
// of the normalisation.
double mix_states(const array3<cplx>& states, std::span<const cplx> c, array2<cplx>& out);
// State k of a set as one envelope.
array2<cplx> state_of(const array3<cplx>& states, int k);
// One list-directed line: the text (when not empty), then the values.
template <class T> void list_line(std::string_view text, std::span<const T> values);

// Sums over the interior points of the module grid.
double imass_average(const array2<cplx>& psi, const array2<double>& im);
cplx scalar_product(const array2<cplx>& a, const array2<cplx>& b);
void normalize1(array2<cplx>& psi);
void normalize2(array2<cplx>& psi, double& f);
// The norm of c1 a(e) b(h) + c2 c(e) d(h), summed over interior electron and
// hole points.
double norm(const array2<cplx>& a, const array2<cplx>& b, const array2<cplx>& c, const array2<cplx>& d,
            cplx c1, cplx c2);

// The Coulomb integral of the current vec_elm and vec_hlm with the Gaussian
// of alpha = 2/a^2 along the wire on n Gauss-Laguerre nodes (Hartree times
// eps): -2 C is the Coulomb energy.
double coulomb_integration_infinity(double alpha, double eps, double z0, int n);

// The pair sums F(z) of the two densities for every node height z: by grid
// offset on a uniform interior grid, point by point otherwise. The point
// form serves tests of the offset form.
void coulomb_pair_sums(std::span<const double> z, std::span<double> f, bool by_offset = true);

// E_kin + E_Coul + E_el + E_hl (Hartree) of length a (a_H) and coefficients.
double exciton_energy_hl_excited(double a, std::span<const cplx> c_el, std::span<const cplx> c_hl);
// E_kin + E_Coul with the current envelopes and imu.
double exciton_energy_ground(double a);
double kinetic_energy(double alpha);

// The quantum-wire exciton: "sg" single-band states only; writes
// "exciton_energy2D_sg.txt" and "oscillator_strength_exciton2D.dat" into the
// directory. In a sweep it reads the state files of step sweep_index.
void calculateexciton2d(std::string_view kp_or_single_band, const std::string& directory,
                        std::optional<int> sweep_index = std::nullopt);
void overlap_exciton2d(const std::string& directory, const std::string& report,
                       std::optional<int> sweep_index = std::nullopt);

// Nelder-Mead minimisation of objfun over p; f_min in meV.
void tminim(std::span<double> p, std::span<double> step, int n, double& f_min);
void objfun(std::span<const double> p, double& f);

// Truncated-Newton minimisation of the ground-state functional over x(1) = a
// with a forward-difference gradient.
void minimize_cnb(std::span<double> x, double& f);
void sfun(int n, std::span<const double> x, double& f, std::span<double> g);
void getf(double& f, std::span<const double> x);

} // namespace sq3::exciton2d
