// Box-integration (finite-volume) discretization of the multi-band k.p
// operator at one node of a quantum cluster.
//
// Every material cell (octant) around the node carries a local operator
// with constant coefficients,
//   H(k) = sum_ij k_i C2(i,j) k_j + sum_i (k_i CL(i) + CR(i) k_i) + C0,
// each coefficient an 8x8 matrix over the bands. kphamiltonian builds it in
// the crystal axes of the cell's material with the band positions 1 S up,
// 2 S down, 3-5 X, Y, Z up, 6-8 X, Y, Z down, turns the wave vector into
// calculation axes and changes the band basis to the crystal's
// (change_kp_basis): zincblende 3 |3/2,+3/2>, 4 |3/2,+1/2>, 5 |3/2,-1/2>,
// 6 |3/2,-3/2>, 7 |1/2,+1/2>, 8 |1/2,-1/2>; wurtzite 3 -(X+iY) up/sqrt2,
// 4 (X-iY) up/sqrt2, 5 (X-iY) down/sqrt2, 6 -(X+iY) down/sqrt2, 7 Z up,
// 8 Z down. Positions 1 and 2 stay S up and S down.
//
// The node's 27 blocks couple it to the neighbours at offsets (dx, dy, dz),
// each -1..1: block s = 1 + (dx+1) + 3 (dy+1) + 9 (dz+1), s = 14 the node
// itself. They are integrals over the node's box (not divided by its
// volume); the scale factor is 1/sqrt of the box volume. Only offsets along
// the simulated axes are written. k in 1/Angstrom (calculation axes),
// energies in eV, spacings in Angstrom.
//
// e_pot_shift is the energy (eV) added to every diagonal entry of C0: the k.p
// state update sets it before it assembles a cluster, and every eigenvalue of
// the solve is reduced by it. Apart from it no state: the rotation of the
// current cell lives in the call, so threaded assemblies may call at once.
#pragma once

#include "numerical_library/fixed_farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>

namespace sq3::discretize_kp_box {

extern double e_pot_shift; // eV

void reset();

using complex = std::complex<double>;
using matrix3r = std::array<std::array<double, 3>, 3>;

// The coefficients of one cell's operator.
struct cell_operator {
    fixed_farray<complex, 8, 8, 3, 3> c2; // c2(b1, b2, i, j): k_i C2 k_j
    fixed_farray<complex, 8, 8, 3> cl;    // k_i CL
    fixed_farray<complex, 8, 8, 3> cr;    // CR k_i
    fixed_farray<complex, 8, 8> c0;
    void clear() {
        c2.fill(0.0);
        cl.fill(0.0);
        cr.fill(0.0);
        c0.fill(0.0);
    }
};

// The 27 blocks of a node: blocks(b1, b2, s).
using box_blocks = fixed_farray<complex, 8, 8, 27>;

// Work storage of the nodes of one assembly: the operators of the octants of
// the current and of the previous node, so that a cell shared by
// consecutive nodes is built once. Valid while the cells' parameters, the
// potential and e_pot_shift stay as they are: one workspace per assembly.
struct box_workspace {
    struct octant_set {
        std::array<cell_operator, 8> op;
        std::array<int, 8> cell{}; // material grid point of each operator, 0 for none
        bool optics = false;
    };
    std::array<octant_set, 2> sets;
    int current = 0; // the set of the node being discretized
};

struct box_point {
    box_blocks blocks;
    double diag = 0;
};

// Node iqr of cluster num_qc: job "ham" the Hamiltonian at k, "opt" its
// derivative with respect to k along the direction e (without the potential).
// The periodicity and Neumann settings of mod_box_int_routines must be those
// of the cluster.
void get_differential_kp_box(int iqr, int num_qc, const std::array<double, 3>& k, std::string_view job,
                             const std::array<double, 3>& e, box_point& out, box_workspace& work);

// sqrt(2^dim / V), V the product over the simulated axes of the sums of the
// lower and upper spacings hv (x, x, y, y, z, z); a V that is not positive
// prints the spacings and stops.
double get_diag(const std::array<double, 6>& hv);

// The stencil of e . grad_k H for one band pair from its per-octant
// coefficients (e2(o, i, j), el(o, i), er(o, i), o = 1 .. 2^dim).
using octant_tensors = std::array<std::array<std::array<complex, 3>, 3>, 8>;
using octant_vectors = std::array<std::array<complex, 3>, 8>;
using stencil27 = std::array<complex, 27>;
stencil27 discretize_nabla_operator(const octant_tensors& e2, const octant_vectors& el,
                                    const octant_vectors& er, const std::array<double, 3>& k,
                                    const std::array<double, 2>& hx, const std::array<double, 2>& hy,
                                    const std::array<double, 2>& hz, const std::array<double, 3>& e);

// The operator of material grid point `cell` with the 21 k.p parameters p
// (band edges already shifted by the cell's potential) and crystal "zb" or
// "wz"; the strain of the cell enters through its deformation potentials.
void kphamiltonian(int cell, const std::array<double, 21>& p, std::string_view crystal, cell_operator& h);
// The same in the incoming basis (S, X, Y, Z orbitals with spin), before the
// basis change.
void kphamiltonian_orbitals(int cell, const std::array<double, 21>& p, cell_operator& h);

// R v and R X R^T with the crystal-to-calculation rotation R of a material.
matrix3r init_rotm(int material);
void rotate_linear(const matrix3r& r, std::array<complex, 3>& v);
void rotate_quad(const matrix3r& r, std::array<std::array<complex, 3>, 3>& x);

// U^H X U for all sixteen coefficient matrices, after the check that the
// operator is Hermitian, then that check again; a crystal other than "zb"
// and "wz" stops the run.
void change_kp_basis(cell_operator& h, std::string_view crystal);
// U^H B U for block s of a node's blocks.
void change_block_basis(box_blocks& blocks, int s, std::string_view crystal);
// Stops with the report of the first pair of coefficients that breaks
// Hermiticity by more than 1e-10; label says when ("before transformation").
void checkhermiticity(const cell_operator& h, std::string_view label);

} // namespace sq3::discretize_kp_box
