// The 19-point stencil of the current equation of a 3D device whose mobility
// is a full 3 x 3 tensor M. The box of node P = (i, j, k) is cut by the
// eight cells around it (octants, o - 1 = bx + 2 by + 4 bz); inside each cell
// the box has three quarter faces, one normal to each axis. Through the face
// normal to axis d the flux is row d of M applied to the gradient of the
// quasi-Fermi potential: the normal component is the difference across the
// face, each tangential component the mean of the differences along the two
// cell edges through P and through the neighbour Q across the face. The
// tangential terms reach the twelve edge neighbours of the node, so a node's
// equation touches 19 star points, numbered like the 3D box stencils
// (structure_functions::stencil_groups_3d): 4 is the node itself, 1 .. 7 the
// face neighbours around it, 8 .. 19 the edge neighbours.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace sq3::setup_currentmatrix3d_aniso {

inline constexpr int star_points = 19;

// The first address of star point ind (1 .. 19) of node (i, j, k). Stops
// with "error get_matrix_pos: ind out of range" or, for a star point off
// the grid, "error get_matrix_pos: internal inconsistency".
int get_matrix_pos(int i, int j, int k, int ind);

// The quarter faces of one octant over the star points.
// coef(d, s): coefficient of the quasi-Fermi potential of star point s in
// the flux through the face normal to axis d (1 x, 2 y, 3 z), with the sign
// of the inward normal: summed over all faces of all octants, the
// coefficients times the potentials give minus the outward flux of M times
// the gradient out of the node's box. 0 where the face does not reach.
// neighbour(d, s) and self(d, s): the addresses whose densities are
// averaged on face d, the neighbour across the face and the node, both as
// the copies of the octant's cell; the same at all six star points face d
// touches, 0 elsewhere.
struct octant_stencil {
    std::array<std::array<double, star_points>, 3> coefm{};
    std::array<std::array<int, star_points>, 6> adrm{};

    double& coef(int d, int s) { return at1(at1(coefm, d), s); }
    double coef(int d, int s) const { return at1(at1(coefm, d), s); }
    int neighbour(int d, int s) const { return at1(at1(adrm, d), s); }
    int self(int d, int s) const { return at1(at1(adrm, d + 3), s); }
};

// The stencil of octant oct (1 .. 8) of node (i, j, k) for the tensor m
// (m[r][c] row r, column c, in the units the coefficients are to carry).
// Stops with "error raw_differential : octand out of range" before any
// index is checked, and with "error raw_differential : indices out of
// range" when the node has no neighbour on the octant's side of an axis.
octant_stencil raw_differential(int i, int j, int k, int oct, const matrix3& m);

// The mobility tensor (cm^2/Vs) of material cell `cell` for "el" or "hl":
// the model of the cell's current cluster at the cell's mean field (the
// mean of the four edge differences of phiv - builtinpotentialv along each
// axis, V/cm) and mean doping (cm^-3). Writes the note line
// "Compare with subroutines get_mobility2D, get_mobility3D. Subtract
// built-in potential?" once per run. A cell without a mobility model stops
// with "error get_mobilityM: no mobility defined".
matrix3 get_mobilitym(int cell, std::string_view chargec);

// One octant's part of its node's equation. Mode "matrix": starv(s) is the
// coefficient of the quasi-Fermi potential (V) of star point s, each face
// conductance taken at the face's density (the magnitude of the mean of its
// two end densities, raised to the carrier's minimum density times |q|,
// also when not a number); num_diff is 0. Mode "diffEF": the derivative of
// the octant's part with respect to the potential at each face address,
// diffv(n) at address diff_adrv(n), n = 1 .. num_diff, listed once each in
// order of first appearance; each end density enters with half its
// derivative, positive for electrons and negative for holes, unfloored.
// Slot 20 of starv is always 0.
struct octant_star {
    std::array<double, 20> starv{};
    int num_diff = 0;
    std::array<int, 100> diff_adrv{};
    std::array<double, 100> diffv{};
};

// The part of octant oct (1 .. 8) of node (i, j, k) in mode "matrix" or
// "diffEF" for "el" or "hl"; the densities come from the density cache of
// the coupled method while it holds them. Stops with
// "error set_cur_differential_aniso3D:  indices out of range",
// "error set_cur_differential_aniso3D: chargeC ill-defined" or, after the
// tensor and stencil were built, "error set_cur_differential_aniso3D:
// modeC ill-defined".
void set_cur_differential_aniso3d(int i, int j, int k, int oct, std::string_view chargec,
                                  std::string_view modec, octant_star& star);

// The currents (A) leaving node (i, j, k)'s box through the three quarter
// faces (x, y, z) of octant oct at the present quasi-Fermi levels: the
// outward flux of the face density times M times the gradient, the negated
// terms of the node's equation, so that the contact currents carry the
// sign of the isotropic face currents. Stops with
// "Error extract_current: Indices out of range." or
// "error extract_current: chargeC ill-defined".
std::vector<double> extract_current_aniso(int i, int j, int k, int oct, std::string_view chargec);

} // namespace sq3::setup_currentmatrix3d_aniso
