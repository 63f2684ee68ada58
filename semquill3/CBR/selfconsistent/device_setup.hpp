// The built-in double-gate transistor of the self-consistent CBR, built in
// code: a body of semiconductor (material 1) between gate oxides (material
// 2) on 61 x 191 nodes of 2.5 Angstrom, x across the gate stack and y along
// the transport direction, its donor density on the nodes and its leads.
//
// Nodes (i, j), i = 1 .. n_x, j = 1 .. n_y, have the index i + n_x (j - 1);
// node (1, 1) lies at x = y = 0. Cell (i, j), i = 0 .. n_x, j = 0 .. n_y, is
// centred at ((2.5 i - 1.25), (2.5 j - 1.25)) Angstrom, so node (i, j) is
// the common corner of cells (i-1, j-1) .. (i, j). Donor densities are in
// cm^-3 and negative. All files go to the CBR output directory.
#pragma once

namespace sq3::device_setup_routines {

// Material tables, the cell grids (material, donors, permittivity, band edge,
// inverse masses) and the files "2D_material_grid.dat", "2D_cb_grid.dat",
// "2D_mass_grid_mt.dat" and "2D_mass_grid_ml.dat".
void setup_material_grid();
// Node donor densities (the mean of the four cells) and "2D_Doping_dens.dat".
void setup_doping();
// pot_xy(i, j) = pot(i + n_x (j - 1)).
void setup_potential();
// The lead table of 2, 3 or 4 leads (num_leads), the lead records (contact
// size, modes per valley, contact nodes), the sizes of the contact spaces,
// the contact map and "2D_Leads.dat".
void setup_leads();

} // namespace sq3::device_setup_routines
