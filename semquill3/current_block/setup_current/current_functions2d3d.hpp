// The contribution of one octant of a node's control box to the node's
// current-continuity equation on a 2D or 3D grid: one coefficient per box
// face inside the octant's cell, the coefficient of the node itself, and the
// net recombination integrated over the octant's share of the box. The
// assembling routines add up the octants whose cells belong to the current
// domain.
//
// Octant o of node (i, j, k) is the cell (i - 1 + bx, j - 1 + by, k - 1 + bz)
// with o - 1 = bx + 2 by + 4 bz. The face of octant o along an axis joins
// node 1 (lower end) and node 2 (upper end); node 1 sees the cell as its
// octant with that axis's bit set, node 2 with it clear, and these octants
// pick the node copies (addresses) and the edge mobility of the cell's
// material. Face area: half the cell's other spacing (2D), a quarter of the
// product of its other two spacings (3D); face distance: the cell's spacing
// along the axis.
//
// Mode "matrix": face conductance G = N mu A / h with N the mean of the
// magnitudes of the two end densities (C/m^3), raised to the carrier's
// minimum density times |q| (also when the mean is not a number); the
// neighbour's slot gets -G and the node's slot +G. In 2D the magnetic field
// strength B couples the two faces (Hall terms): with fx = 1/(1 + (mux B)^2)
// and fy likewise, X = (Gx - mux B Gy) fx and Y = (Gy + muy B Gx) fy take
// the places of Gx and Gy.
// Mode "diffEF": derivatives of the face currents with respect to the
// potential at the two ends, (Fs - Fn) dq 0.5 mu A / h, with dq the
// magnitude of the density derivative (negated for holes) at the neighbour
// for the neighbour's slot and at the node for the node's slot, Fs and Fn
// the quasi-Fermi potentials (V) of node and neighbour; no floor; in 2D the
// x terms times fx, the y terms times fy.
// While the density cache of the coupled method holds the carrier, both
// modes take the cached densities.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::current_faces {

// While one exists, the face coefficients of one carrier are assembled at
// fixed potential, levels and densities: each address's net recombination
// is evaluated once and kept (from the densities of the density cache when
// it holds them without quantum shift), each cell edge's mobility is
// evaluated once for the two nodes whose octants share the edge, and the
// addresses every octant sees come from a table built once per grid.
class assembly_cache {
  public:
    explicit assembly_cache(std::string_view chargec);
    ~assembly_cache();
    assembly_cache(const assembly_cache&) = delete;
    assembly_cache& operator=(const assembly_cache&) = delete;
};

} // namespace sq3::current_faces

namespace sq3::current_functions2d {

// Slots for octant o (1 .. 4): 3(o-1)+1 .. 3(o-1)+3 are, for o = 1 and 3,
// the x-neighbour, the node, the y-neighbour; for o = 2 and 4 the
// y-neighbour, the node, the x-neighbour; slot 12 + o the net recombination
// (rate times |q| times a quarter of the cell area; k is handed on to the
// recombination only). All other slots are 0.
void set_cur_differential2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 16>& koeffv);

// The same coefficients added to the slot totals of an assembly that sums
// a node's octants (slots 1 .. 16 as above): only the octant's own four
// slots are touched, each of which no other octant fills.
void add_cur_differential2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::span<double> totals);

// The two end nodes of the face of octant oct along directionc ("x" or "y")
// and the octants under which node 1 and node 2 see the cell.
void get_i1_i2_j1_j2_oct1_oct2(std::string_view directionc, int i, int j, int oct, int& i1, int& i2, int& j1,
                               int& j2, int& oct1, int& oct2);

// The densities (mode "matrix") or density derivatives (mode "diffEF") at
// two addresses; the cached densities while the cache holds the carrier.
void get_dens1_dens2(int adr1, int adr2, std::string_view chargec, std::string_view modec, double& dens1,
                     double& dens2);

} // namespace sq3::current_functions2d

namespace sq3::current_functions3d {

// Slots for octant o (1 .. 8): 4(o-1)+1 .. 4(o-1)+4 the z-, y- and
// x-neighbour and the node; slot 32 + o the net recombination (times an
// eighth of the cell volume). All other slots are 0.
void set_cur_differential3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 40>& koeffv);

// As add_cur_differential2d, with the slots above (five per octant).
void add_cur_differential3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::span<double> totals);

} // namespace sq3::current_functions3d
