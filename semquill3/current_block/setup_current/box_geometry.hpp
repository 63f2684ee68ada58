// The geometry of the octant cells of a node's box that the current
// equations, the current extraction and the current lookups share.
// Octant o = 1 + x + 2y + 4z, with x, y, z set for the cell on the upper
// side of the node along that axis (1 .. 3).
#pragma once

#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace sq3::box_geometry {

using structure_functions::int3;

inline int nodes_along(int d) {
    return d == 1 ? gitter::n_1 : d == 2 ? gitter::n_2 : gitter::n_3;
}

// The grid spacing along axis d between nodes m and m + 1.
inline double spacing(int d, int m) {
    return d == 1 ? gitter::h_1v(m) : d == 2 ? gitter::h_2v(m) : gitter::h_3v(m);
}

// The octant lies on the upper side of axis d.
inline bool upper(int oct, int d) {
    return (((oct - 1) >> (d - 1)) & 1) != 0;
}

// The octant's cell exists: along every simulated axis the node lies in the
// grid and has a neighbour on the octant's side.
inline bool cell_exists(const int3& node, int oct, int dim) {
    for (int d = 1; d <= dim; ++d) {
        const int m = at1(node, d);
        if (m < 1 || m > nodes_along(d)) return false;
        if (upper(oct, d) ? m >= nodes_along(d) : m <= 1) return false;
    }
    return true;
}

// The address of the node as the octant's cell sees it.
inline int address_seen(const int3& node, int oct, int dim) {
    std::array<int, 8> list{};
    structure_functions::get_addresses_from_phys(
        node[0], node[1], node[2], std::span<int>(list.data(), static_cast<std::size_t>(1) << dim));
    return at1(list, oct);
}

// The face of the octant's cell that runs along axis d through the node:
// its lower and upper end nodes, the octants under which each sees the
// cell, the length h of the edge and the face area (over the other axes,
// half the cell's extent each; 1 in 1D).
struct face_geometry {
    int3 node1, node2;
    int oct1 = 0, oct2 = 0;
    bool node_is_lower = false; // the node itself is node 1
    double h = 0.0, area = 1.0;
};

inline face_geometry face_of(const int3& node, int oct, int d, int dim) {
    face_geometry f;
    f.node1 = f.node2 = node;
    f.node_is_lower = upper(oct, d);
    if (f.node_is_lower)
        ++at1(f.node2, d);
    else
        --at1(f.node1, d);
    const int bit = 1 << (d - 1);
    f.oct1 = ((oct - 1) | bit) + 1;
    f.oct2 = ((oct - 1) & ~bit) + 1;
    f.h = spacing(d, at1(f.node1, d));
    for (int e = 1; e <= dim; ++e) {
        if (e == d) continue;
        const int m = at1(node, e);
        f.area *= 0.5 * spacing(e, upper(oct, e) ? m : m - 1);
    }
    return f;
}

} // namespace sq3::box_geometry
