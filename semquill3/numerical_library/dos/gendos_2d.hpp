// Density of states of one band on a regular two-dimensional k grid, by
// cutting the grid region into triangles over which energy and weight are
// linear (the two-dimensional linear tetrahedron method).
//
// Arrays of k-grid values are indexed (0:maxgamx, 0:maxgamy), first index
// fastest: element (ix, iy) is at ix + (maxgamx + 1) * iy. The energy grid is
// e_k = ei + (k - 1) * egrid, k = 1..npts, and dos holds npts values.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace sq3::mod_gen2ddos {

inline constexpr int max_triangles = 10000;

// A tiling of the k-grid region: corner indices, three per triangle, and the
// constants c, A (area of one triangle) and d with t * A = c * d.
struct tiling {
    int t = 0;
    std::vector<int> ikx;
    std::vector<int> iky;
    double c = 0.0;
    double area = 0.0;
    double d = 0.0;
};

// The three tilings. Each ends the run with a report when it would need more
// than max_triangles triangles.
tiling tiling_square(int n);
tiling tiling_tetra(int nx, int ny);
tiling tiling_hexagon(int n);

// Corner numbers 1..3 in ascending order of energy (ties as the table of the
// density code resolves them).
std::array<int, 3> sort_triangle(double e1, double e2, double e3);

// Edge vectors v1 = P2 - P1, v2 = P3 - P1 (third component 0) and the dual
// vectors r1, r2 with r1.v1 = r2.v2 = 1 and r1.v2 = r2.v1 = 0.
struct triangle_frame {
    std::array<double, 3> v1{};
    std::array<double, 3> v2{};
    std::array<double, 2> r1{};
    std::array<double, 2> r2{};
};
triangle_frame recvectors(const std::array<double, 3>& px, const std::array<double, 3>& py);

// Contribution of a triangle narrower than one energy step: the value and the
// bin (1-based, may lie outside 1..npts) that receives it.
struct delta_result {
    double value = 0.0;
    int bin = 0;
};
delta_result delta(const std::array<double, 3>& e, const std::array<double, 3>& w, double ei, double ef,
                   double egrid, double area, double c, double d, int weighted);

// isymmetry: 1 square, 2 rectangular, any other value hexagonal wedge.
// weight is read only when weighted is 1.
void gen2ddos(int isymmetry, std::span<const double> energy, std::span<const double> weight, int nkgamx,
              int nkgamy, int maxgamx, int maxgamy, double ei, double ef, double egrid, int npts,
              int weighted, std::span<double> dos);

// Machine epsilon of 64-bit reals found by halving (2^-52).
double macheps();
// Fixed tolerance of the energy-grid check, ten times the machine epsilon.
double macheps2();
// Four times the first halving value that no longer changes 1 (2^-51).
double macheps_obsolete();

} // namespace sq3::mod_gen2ddos
