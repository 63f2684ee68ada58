// Small operations on the stored single-band states and the grid: the
// probability density of one state on every unknown, its value at a node,
// the norm, centre and spread of a state inside a box of nodes, and the node
// index ranges of a box given in coordinates.
//
// A state is named by its quantum cluster qc, the carrier (1 electrons,
// 2 holes), the single-band equation sg and the three indices (a, b, c) of
// its wave-function array: state, degeneracy index and superlattice K vector.
#pragma once

#include <array>
#include <optional>
#include <span>

namespace sq3::calc_cbr_states_mod {

struct state_index {
    int qc = 1, carrier = 1, sg = 1, a = 1, b = 1, c = 1;
};

// rho(u) = w psi(p)^2 on every unknown u that is point p of cluster qc, 0
// elsewhere. rho must be given and have one entry per unknown.
void get_density(std::optional<std::span<double>> rho, double w, const state_index& s);
// psi^2 at node (i, j, k), 0 outside cluster qc.
double get_data(int i, int j, int k, const state_index& s);

struct moments {
    double norm = 0.0;
    std::array<double, 3> centre{}, spread{}; // nm
};
// The moments of psi^2 over the cells of the node box [x1, x2] x [y1, y2] x
// [z1, z2] (corner values averaged, coordinates in nm). A box without cells
// stops the run naming it.
moments calc_ef_moments(const state_index& s, int x1, int x2, int y1, int y2, int z1, int z2);

// Node ranges of a box of coordinates (internal length unit): per axis the
// first node at or above the lower bound and the last at or below the upper.
struct node_box {
    int ix1, ix2, iy1, iy2, iz1, iz2;
};
node_box mapquregionboundaries(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);

} // namespace sq3::calc_cbr_states_mod
