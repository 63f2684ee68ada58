// The elements of one row of a box-integration stencil, by column. On a
// periodic axis of one or two nodes both neighbours of a node along that
// axis are one node: the links to either side then join the same two
// unknowns, and the row's element of that column is the sum of their
// coefficients (on a ring of two nodes each node couples to the other
// through both of its faces). Elsewhere every column occurs once and the
// row keeps the stencil's elements and their order.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace sq3::stencil_row {

// At most the 27 neighbours of a three-dimensional stencil.
template <class T> struct row_elements {
    std::array<std::pair<int, T>, 27> elements{};
    int count = 0;

    // Adds v to the element of column c, appending the column the first time.
    void add(int c, T v) {
        for (int e = 0; e < count; ++e)
            if (elements[static_cast<std::size_t>(e)].first == c) {
                elements[static_cast<std::size_t>(e)].second += v;
                return;
            }
        elements[static_cast<std::size_t>(count++)] = {c, v};
    }
};

} // namespace sq3::stencil_row
