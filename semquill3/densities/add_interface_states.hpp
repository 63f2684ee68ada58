// The interface states laid out on the grid and the sheet charge they put on
// the faces of the interface multiple points.
//
// defineinterfacestates flattens the interface-state input into one entry
// per pair (interface, state of that interface), entries 1 .. n in the order
// of the interfaces and, within one, of their state lists. Each entry keeps
// the two materials of its interface (lower number first) and what the
// charge of its kind needs. Fields of another kind stay at 0.
//
// interfacedensity fills sigma(face, multiple point) with the charge per
// area in C/m^2 (mode 0) or its derivative with respect to the potential
// in C/(m^2 V) (any other mode). One face slot in 1D, 4 in 2D, 12 in 3D.
// In 1D a state applies where the lower cell holds its first material and
// the upper cell its second (in this order only); in 2D and 3D on every
// face between cells of its two materials, in either order.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace sq3::interfacestates {

extern int num_interface_states;
// Element s - 1 of each: entry s.
extern std::vector<std::array<int, 2>> pos_interface_statesv; // materials, lower first
extern std::vector<std::string> state_typev;                  // "trap", "fixed-charge", ...
extern std::vector<double> density_interface_statev;          // Ns, cm^-2
extern std::vector<int> num_energy_levelsv;                   // trap: 1
extern std::vector<double> energy_interface_statev;           // trap: eV below the band edge
extern std::vector<int> level_degeneraciesv;                  // trap: g
extern std::vector<int> relevant_bandedgev;                   // trap: 1 (first unknown)
extern std::vector<double> ads_constv, diss_constv;           // electrolyte: K1, K2
extern std::vector<double> conc_ionsv;                        // electrolyte: mol/l
extern std::vector<double> ph_valuev;                         // electrolyte: pH

} // namespace sq3::interfacestates

namespace sq3::mod_defineinterfacestates {

// Rebuilds the entries from the interface-state input; called in every step
// of the outer sweep. Without interfaces the count is 0.
void defineinterfacestates();

} // namespace sq3::mod_defineinterfacestates

namespace sq3::mod_interfacedensity {

// sigma must have num_mult_points columns and max(1, d (2d - 2)) rows. The
// electron quasi-Fermi level is read from fermi_level::fermi_nv. Mode 0
// also sets the ion concentration correction of 1D electrolyte surfaces.
void interfacedensity(std::span<const double> potential, int mode, array2<double>& sigma);

// The faces of multiple point mp (2D, 3D) that lie between the two
// materials of entry s; `materials` holds the material of each octant.
void getrelevantinterfaces(int mp, int s, std::span<const int> materials, std::span<bool> flags);

// phi minus the equilibrium potential at infinity of electrolyte 1, in V.
double poissonboltzmannpotential(double phi);

// The volume average of the potential over the unknowns of electrolyte n;
// 0 when no unknown belongs to it. Prints the two totals and the average.
double avereragepoissonboltzmannpot(int electrolyte);

} // namespace sq3::mod_interfacedensity
