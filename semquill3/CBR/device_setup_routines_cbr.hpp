// The built-in two-dimensional example device of the CBR: its potential, the
// contact edges of its two or three leads, and the writer of two-dimensional
// fields that the example and the multi-band CBR use. Grid points count from
// 1, x fastest; the linear index of (x, y) is x + n_x (y - 1).
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace sq3::device_constants_cbr_example {

// Nodes per axis of the device grid of the example and self-consistent devices.
extern int n_x, n_y;
// True while the self-consistent double-gate device is computed.
extern bool cbr_dgfet_l;
// Potential energy (eV): pot in linear order, pot_xy by point (n_x, n_y).
extern array1<double> pot;
extern array2<double> pot_xy;
// The example device in CGS: grid spacing (m, equal along x and y), erg per
// eV, the hopping energy in eV and in erg, and the boundary kind of the
// closed device at the lead contacts ("neu" or "dir").
extern double dx, ev_erg, t_evunits, t_erg;
extern std::string cbr_boundaryconditionc;

void reset();

} // namespace sq3::device_constants_cbr_example

namespace sq3::leads_cbr {

// (lead, 3): column 1 the kind of contact edge (1: along y at fixed x, 0:
// along x at fixed y), columns 2 and 3 the x and y of its first point.
extern array2<int> low_contact_edge;
// (n_x n_y): -1 at every contact point, 0 elsewhere.
extern array1<double> neumannboundaryconditionv;

void reset();

} // namespace sq3::leads_cbr

namespace sq3::device_setup_routines_cbr {

// A Gaussian of 1 eV centred on point (i0, j0) with width sigma (m) on a grid
// of spacing dx (m), with four walls of height v_wall (eV) at x = 17, 18, 24
// and 25 from y = 22 up; written as the field "2D_potential". A second call
// replaces the arrays of the first.
void setup_potential(int n_x, int n_y, int i0, int j0, double dx, double sigma, double v_wall);

// The contact edges of the 2 or 3 leads of the example, their contact points
// (num_contact_points, contact_to_leadv = the linear grid index,
// lead_potentialm of one column) and the field "2D_Leads" with the lead
// number of each contact point. Edges that leave the grid or share a point
// stop the run before anything is written. A second call replaces the arrays.
void setup_leads(int num_leads, int n_x, int n_y);

// Writes data_xym (N_x, N_y) with coordinates dx (i - 1) and dy (j - 1) in nm
// as the field label in the directory, and with text_file true also the
// columns x, y, value to directory + label + "_xy.dat".
void output2ddata(int n_x, int n_y, double dx, double dy, const array2<double>& data_xym,
                  std::string_view directory, std::string_view labelc, std::optional<bool> text_file = {});

} // namespace sq3::device_setup_routines_cbr
