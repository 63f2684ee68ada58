// The box-integration strain scheme ("new-strain-routine = yes"): its state
// and the set-up and look-up routines around its assembly. The force balance
// is discretised by box integration around the nodes of the physical grid;
// the unknowns are a few global extra unknowns (free reference lattice
// constants and shears of a freestanding structure) followed by the three
// displacement components of every node in the node range.
//
// Axes: everything here is held in calculation axes, the simulation axes
// reordered so that the simulated directions come first (a 1D domain's axis
// is calculation axis 1). Units: Angstrom for grid widths, lattice constants
// and the displacements um (metres from the grid and the lattice look-ups
// times 1e10). Tensors are 3 x 3, element (i, j) at m[i - 1][j - 1].
//
// Order of use: the strain solver calls init_rotm, sets periodiclv, then
// init_min_max_point, init_air_cluster, print_advise and define_a_ref; the
// raw strain read restores um, latticeconstantsresultv and eps_off_diag_resm
// and calls init_rotm, init_air_cluster and make_wz_lat_constants, so that
// extract_new_strain_for_halvard works without a calculation.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <optional>

namespace sq3::new_strain {

// Rotation from the crystal axes of material 1 to the calculation axes.
extern matrix3 rotm;
// Per calculation axis: periodic boundaries; Neumann (always true here).
extern std::array<bool, 3> periodiclv, neumannlv;
// First and last independent node per axis: (1, 1, 1) and the node counts,
// n_d - 1 along a periodic axis (its last node is the first one again).
extern std::array<int, 3> min_pointv, max_pointv;
// The last node per axis as the box routines take it (box_int_routines,
// which close a period from that node to the first over the cell below it):
// max_pointv, and along a periodic axis the grid's last node, whose cell
// below closes the period.
std::array<int, 3> box_last_nodes();
// Extra global unknowns of a freestanding structure: how many are lattice
// constants, how many shears, and their sum.
extern int num_add_lat_const, num_add_shears, num_add;
// (d, d): the reference lattice constant along d is an unknown; (i, j),
// i /= j: the reference shear (i, j) is an unknown.
extern std::array<std::array<bool, 3>, 3> add_variableslm;
// add_var_indexesm(n, 1..2): index pair of extra unknown n;
// add_var_lumpindexv(n): its code (d for a lattice constant along d, 4 shear
// (1,2), 5 shear (1,3), 6 shear (2,3)); add_um: work rows of the extra
// equations during assembly.
extern farray<int, 2> add_var_indexesm;
extern farray<int, 1> add_var_lumpindexv;
extern farray<double, 2> add_um;
// Reference lattice constants along the calculation axes (Angstrom).
extern std::array<double, 3> a_refv;
// Reference lattice constants in effect for the extraction (Angstrom).
extern std::array<double, 3> latticeconstantsresultv;
// Solved reference shear strains, symmetric; zero otherwise.
extern matrix3 eps_off_diag_resm;
// Off-diagonal part of the substrate pre-strain in calculation axes.
extern matrix3 eps_substrate_off_diagm;
// Numbers of the air clusters (materials without elastic stiffness) in
// increasing order; not allocated when there is none.
extern farray<int, 1> air_clustersv;
// Per calculation axis the hexagonal lattice constant that applies: 1 = a, 2 = c.
extern std::array<int, 3> wz_lat_constantsv;

// rotm := rotation from the crystal axes of material 1 to the calculation axes.
void init_rotm();
// neumannlv, min_pointv and max_pointv; after periodiclv is set.
void init_min_max_point();
// Counts the air clusters; with store, writes their numbers into air_clustersv.
void determineaircluster(bool store, int& count);
// Builds air_clustersv (a repeated call builds it afresh) and prints the summary.
void init_air_cluster();
// The node is surrounded by air: every adjoining material cell that exists
// is in an air cluster (a node without any counts as inside the air).
bool inside_the_airl(int i, int j, int k);
// The cluster of material point p is an air cluster.
bool mat_point_inside_the_airl(int p);
// On a structure grown on a substrate: the node touches the cluster.
bool belongs_to_substrate(int i, int j, int k, int cluster);
// Which calculation axis carries the hexagonal c lattice constant.
void make_wz_lat_constants();
// Lattice constants of the material of point p along the calculation axes.
std::array<double, 3> get_calc_lattice_constants(int p);
// Reference lattice a_refv from the substrate cluster, with the substrate's
// pre-strain or pre-stress.
void define_a_ref();
// The strain of material grid point p from the solved displacements, in
// calculation axes, or (rotate = 1) in the crystal axes of material 1; with
// `distortion` also the displacement gradient. A point of an air cluster
// gives zeros.
void extract_new_strain_for_halvard(int p, int rotate, matrix3& strain, matrix3* distortion = nullptr);
// The advice block printed before a calculation on a substrate.
void print_advise();

void reset();

} // namespace sq3::new_strain
