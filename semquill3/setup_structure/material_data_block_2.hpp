// Set-up of the material data on the solution unknowns (module
// physical_data): lattice temperature and its thermal factors, static
// dielectric constant, band edges and band counts, effective densities of
// states and nonparabolicities.
//
// Once per outer sweep step the program driver calls setup_temperature,
// (after the strain-split band structure) setup_dielectricity,
// setup_bandedge, setup_nonparabolicities and setup_densityofstates; at the
// end of the step deallocatebandedgesetup.
//
// Quantities given per material cell reach the unknowns as plain means over
// the octants of the node (all 2^dim for an ordinary node, the 2^(dim-1) of
// its side for a copy of a '|', '-' or '/' point; a 1D interface copy and a
// copy of an 'a' point take its single octant unaveraged; see gitter.hpp for
// the octant numbering and the copies). Each material grid point is asked
// once per group of points alike (material_groups); the nodes gather from
// that table.
#pragma once

#include <string_view>
#include <vector>

namespace sq3::material_data_block_two {

// The material grid points grouped by all that their material data depend
// on: material, alloy content and strain tensor, compared bit for bit.
// Groups are numbered in the order of their first points. Valid for the grid,
// alloy profiles and strain of the step in which they were found.
struct material_groups {
    std::vector<int> group_of;   // element m - 1: the group of material grid point m
    std::vector<int> first;      // element g - 1: the first point of group g
    std::vector<int> node_group; // element n - 1: g when node n (k outermost, i innermost)
                                 // has no multiple point and all its octants in group g, else 0
};
material_groups find_material_groups();

// temperaturev, kbt, betav, beta_ev_v from the lattice temperature (raised
// to limits::temp_limit if below), and the four report lines.
void setup_temperature();
// Each set-up below finds the groups itself, or takes those the driver found
// once for the step.
// epsilonv over the unknowns.
void setup_dielectricity();
void setup_dielectricity(const material_groups& groups);
// e_cm, e_vm (J), num_cond_bandsv, num_val_bandsv, max_cond, max_valence.
// The four arrays must not be held (released by deallocatebandedgesetup).
void setup_bandedge();
void setup_bandedge(const material_groups& groups);
void deallocatebandedgesetup();
// mode "DOS" (n_cm, n_vm) or "nonparabolicity" (alpha_condm, alpha_valm).
void setup_density_of_states(std::string_view mode);
void setup_density_of_states(std::string_view mode, const material_groups& groups);
void setup_nonparabolicities();
void setup_nonparabolicities(const material_groups& groups);
// step: index of the outer sweep step, 0 for the first. Writes the density
// of states files when the output switch asks for them.
void setup_densityofstates(int step);
void setup_densityofstates(int step, const material_groups& groups);
// The files Nc_cb.../Nv_vb... of the step in the directory (1D: one column
// file per carrier; 2D, 3D: one field per band).
void output_density_of_state(int step, std::string_view directory);

} // namespace sq3::material_data_block_two
