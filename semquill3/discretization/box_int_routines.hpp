// Box-integration (finite-volume) geometry around a node of the physical
// grid: the octants of its control box with their signs, spacings, volumes
// and face areas; the periodicity of the quantum cluster being discretized;
// the cells around a node with periodic wrap and Neumann exclusion; the
// spacings around a node with periodic closure; and the stencils of zero-,
// first- and second-order operator terms integrated over the control box.
//
// Octant o = 1 + bx + 2 by + 4 bz of a node (b = 1 on the upper side along
// that axis) has the sign s_d(o) = +1 on the upper and -1 on the lower side
// of axis d. Its spacing along d, hxi(o, d), is the spacing on that side
// (Angstrom); the octant extends hxi(o, d)/2 from the node. A spacing of 0
// makes the octant empty.
#pragma once

#include "common/one_based.hpp"

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace sq3::mod_box_int_routines {

// Periodicity of the quantum cluster that is being discretized, per axis
// (entry d-1 for axis d; only axes 1 .. dim are meaningful).
extern std::array<int, 3> periodiclv; // 1: periodic along the axis
extern std::array<int, 3> neumannlv;  // 1: Neumann boundaries along the axis
extern std::array<int, 3> min_pointv; // smallest node index of the cluster
extern std::array<int, 3> max_pointv; // largest node index of the cluster

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_box_int_routines

namespace sq3::box_int_routines {

using int3 = std::array<int, 3>;

// Outward unit normals of the octant faces: exim(o, j, c) = s_j(o) when
// c = j, else 0. Read as a step, exim(o, j, :) is the offset from the node to
// its neighbour along j on the octant's side.
struct normals_table {
    std::array<std::array<std::array<int, 3>, 3>, 8> v{};
    int operator()(bounds::located_index o, bounds::located_index j, bounds::located_index c) const {
        return at1(at1(at1(v, o), j), c);
    }
};
extern normals_table exim;
// Fills exim for all 8 octants and 3 axes (once, at mesh generation).
void init_normal_vectors();

// Spacings of one octant along axes 1..3, and of all octants: hxi[o-1][d-1].
using axis_spacings = std::array<double, 3>;
using octant_spacings = std::array<axis_spacings, 8>;

// Volume of an octant with spacings h: h1/2, h1 h2/4 or h1 h2 h3/8.
double getvolumeelement(int dim, const axis_spacings& h);
// Area of the octant's control-box face perpendicular to axis j (1 in 1D).
double getsurfaceelement(int dim, int j, const axis_spacings& h);

// Smallest and largest node index of quantum cluster num_qc along each
// simulated axis, and the Neumann ("neu") and periodic ("per") flags from
// the three boundary kinds; prints the period of each periodic axis when
// print is true.
void getperiodiclength(int num_qc, const std::array<std::string_view, 3>& kinds, bool print, int3& min,
                       int3& max, int3& neumann, int3& periodic);
// The same, stored in mod_box_int_routines for the cluster about to be discretized.
void setperiodiclength_global(int num_qc, const std::array<std::string_view, 3>& kinds, bool print);
void getperiodiclength_global(int3& min, int3& max, int3& neumann, int3& periodic);

// Material grid numbers of the 2^dim cells around node (i, j, k) in octant
// order, 0 for a cell that is excluded: a Neumann side of the cluster, or
// (domain_limits) a side outside the limits, or any cell outside the domain.
void adjoining_mat_points(int i, int j, int k, const int3& periodic, const int3& neumann, const int3& min,
                          const int3& max, bool domain_limits, std::span<int> material_pointv);

// hv[0][d-1] and hv[1][d-1]: spacing below and above node (i, j, k) along
// axis d with periodic closure and Neumann sides (Angstrom); 0 above dim.
using node_spacings = std::array<std::array<double, 3>, 2>;
node_spacings get_hv_periodic(int i, int j, int k, const int3& periodic, const int3& neumann, const int3& min,
                              const int3& max);

// A 3 x 3 x 3 stencil indexed by the offset (dx, dy, dz), each -1..1, of a
// neighbour node; the centre is (0, 0, 0).
template <class T> struct stencil {
    std::array<T, 27> v{};
    T& operator()(int dx, int dy, int dz) {
        return v[static_cast<std::size_t>((dx + 1) + 3 * (dy + 1) + 9 * (dz + 1))];
    }
    const T& operator()(int dx, int dy, int dz) const {
        return v[static_cast<std::size_t>((dx + 1) + 3 * (dy + 1) + 9 * (dz + 1))];
    }
};
using stencil_r = stencil<double>;
using stencil_c = stencil<std::complex<double>>;

// Coefficients per octant (entry o-1 for octant o; only 2^dim are read):
// zero order c(o); first order c(o, j) with face axis j; second order
// m(o, j, i) with face axis j and derivative axis i.
template <class T> using octant_scalars = std::array<T, 8>;
template <class T> using octant_vectors = std::array<std::array<T, 3>, 8>;
template <class T> using octant_tensors = std::array<std::array<std::array<T, 3>, 3>, 8>;
using octant_flags = std::array<bool, 8>;

// Zero order: the centre gets the sum over octants of V(o) c(o).
void discretize_zero_order_23d_c(stencil_c& s, const octant_scalars<std::complex<double>>& c,
                                 const octant_spacings& hxi);
void discretize_zero_order_23d_r(stencil_r& s, const octant_scalars<double>& c, const octant_spacings& hxi);
// Sum of V(o) c(o) over the flagged octants.
double discretize_zero_order_int(const octant_scalars<double>& c, const octant_spacings& hxi,
                                 const octant_flags& flags);
// Net outward flux of a per-octant vector through the control-box surface.
double discretize_zero_order_diff(const octant_vectors<double>& v, const octant_spacings& hxi);

// First order with the derivative acting on the product ("left") or on the
// function alone ("right").
void discretize_1st_order(stencil_c& s, const octant_vectors<std::complex<double>>& c,
                          const octant_spacings& hxi, std::string_view left_or_rightc);
// First order with the neighbour's value alone on each face.
void discretize_1st_order_23d(stencil_c& s, const octant_vectors<std::complex<double>>& c,
                              const octant_spacings& hxi);
// First order "right", real, over the flagged octants only.
void discretize_1st_order_right_int(stencil_r& s, const octant_vectors<double>& c, const octant_spacings& hxi,
                                    const octant_flags& flags);

// Second order: the box integral of d_j (imassM_ji d_i psi) summed over i, j.
void discretize_2nd_order_23d_c(stencil_c& s, const octant_tensors<std::complex<double>>& imassm,
                                const octant_spacings& hxi);
void discretize_2nd_order_23d_r(stencil_r& s, const octant_tensors<double>& imassm,
                                const octant_spacings& hxi);

// Stencil of (k + p) A2 (k + p) + (k + p) A1L + A1R (k + p) + A0 with
// p = -i grad, octant by octant, at wave vector k: the operator at k of a
// plane wave exp(i q r) is that of the wave vector k + q. hx, hy, hz are the
// lower and upper spacing of the node along each axis. Entries of modulus
// below 1e-10 become exactly 0.
void discretize_element(stencil_c& s, const octant_tensors<std::complex<double>>& a2,
                        const octant_vectors<std::complex<double>>& a1l,
                        const octant_vectors<std::complex<double>>& a1r,
                        const octant_scalars<std::complex<double>>& a0, const std::array<double, 3>& k,
                        const std::array<double, 2>& hx, const std::array<double, 2>& hy,
                        const std::array<double, 2>& hz);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::box_int_routines
