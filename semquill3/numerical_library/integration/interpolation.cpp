/*
 * Interpolates several quantities at once, linearly along each axis, from the 2, 4 or 8 data nodes
 * that surround a position in one, two or three dimensions. Both entry points validate their
 * input, derive a lower and an upper weight per axis, and add up the corner values, each
 * multiplied by the product of its axis weights. They differ in how they reach the corners: one is
 * given indices into a table, the other matches coordinates in an unordered list of points, if
 * asked after finding the enclosing coordinates itself. Corner order and weight product are
 * shared, so both sum in the same sequence. Invalid sizes or indices stop the run, whereas a
 * position without a complete cell in the point list yields zeros.
 */
#include "numerical_library/integration/interpolation.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sq3::interpolation {

namespace {

// Shares of the lower and upper node along one axis; they add up to 1. The defaults matter: an
// axis beyond ndim keeps 1 and 0 and so contributes a factor of 1 to the corners in use.
struct weights {
    double lower = 1.0;
    double upper = 0.0;
};

// Corner order of the accumulation: (L,L,L), (H,L,L), then (H,H,L), (L,H,L)
// in two and three dimensions, then (L,L,H), (H,L,H), (H,H,H), (L,H,H) in three.
constexpr int corner_order[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The count selects the leading rows of corner_order. Its first two rows vary x alone and its
// first four only x and y, so the order of the rows must not change.
int corners_of(int ndim) {
    return ndim == 1 ? 2 : ndim == 2 ? 4 : 8;
}

// Runs over three axes whatever ndim is, relying on the defaults of weights. With upper shares of
// 0.25 in x and 0.5 in y, corner (1, 0, 0) of a 2D cell gets 0.25 * 0.5 * 1 = 0.125.
double weight_of(const weights (&w)[3], const int (&corner)[3]) {
    double product = 1.0;
    for (int axis = 0; axis < 3; ++axis)
        product *= corner[axis] ? w[axis].upper : w[axis].lower;
    return product;
}

// The position may have more than ndim coordinates; the extra ones are ignored.
void check_dimension(const char* routine, int ndim, std::span<const double> position) {
    if (ndim < 1 || ndim > 3 || position.size() < static_cast<std::size_t>(ndim)) {
        out::print({std::string("Error ") + routine +
                    ": ndim must be 1, 2 or 3 and the position must have ndim"
                    " coordinates."});
        out::print({"ndim           = ", ndim});
        out::print({"SIZE(position) = ", static_cast<int>(position.size())});
        stop();
    }
}

// A zero or negative nvalues passes, and the loops that follow then write no values. It also keeps
// a negative number from being cast to size_t.
void check_nvalues(const char* routine, int nvalues, std::size_t available, std::size_t mapped) {
    if (nvalues > 0 &&
        (static_cast<std::size_t>(nvalues) > available || static_cast<std::size_t>(nvalues) > mapped)) {
        out::print(
            {std::string("Error ") + routine + ": nvalues exceeds the values of the data or the result."});
        out::print({"nvalues             = ", nvalues});
        out::print({"values per point    = ", static_cast<int>(available)});
        out::print({"SIZE(mapped_valueV) = ", static_cast<int>(mapped)});
        stop();
    }
}

// Values are narrowed to float for shorter output only. All of mapped is printed, including
// entries beyond nvalues.
void debug_lines(const char* head, int ndim, std::span<const double> position,
                 std::span<const double> mapped) {
    std::vector<out::item> items;
    items.reserve(static_cast<std::size_t>(ndim) + 1);
    items.emplace_back(head);
    for (int k = 0; k < ndim; ++k)
        items.emplace_back(static_cast<float>(position[static_cast<std::size_t>(k)]));
    out::line(fortran_format::free_format(items));
    items.clear();
    items.emplace_back("mapped_valueV: ");
    for (double v : mapped)
        items.emplace_back(static_cast<float>(v));
    out::line(fortran_format::free_format(items));
}

} // namespace

void mapvaluestogridtable(int ndim, std::span<const double> position, int ix_lower, int ix_upper,
                          int iy_lower, int iy_upper, int iz_lower, int iz_upper, std::span<const double> xv,
                          std::span<const double> yv, std::span<const double> zv,
                          const datamap::datamaptablem_type& datamaptablem, int nvalues, int debuglevel,
                          std::span<double> mapped_valuev) {
    // Must come first: ndim bounds the loops over position and over the three-element arrays
    // below.
    check_dimension("MapValuesToGridTable", ndim, position);

    const int lower[3] = {ix_lower, iy_lower, iz_lower};
    const int upper[3] = {ix_upper, iy_upper, iz_upper};
    const int extent[3] = {datamaptablem.nx(), datamaptablem.ny(), datamaptablem.nz()};
    const std::span<const double> coords[3] = {xv, yv, zv};
    // Every index that is read must lie in the table and in its coordinate
    // vector; on an unused axis only the lower index is read.
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const bool used = axis < ndim;
        // An unused axis has no need of coordinates, so its vector may be empty and the table
        // extent serves as the limit instead.
        const int len = used ? static_cast<int>(coords[axis].size()) : extent[axis];
        auto ok = [&](int i) { return i >= 1 && i <= extent[axis] && i <= len; };
        if (!ok(lower[axis]) || (used && !ok(upper[axis]))) inside = false;
    }
    if (!inside) {
        out::print({"Error MapValuesToGridTable: Index outside the data table."});
        out::print({"ndim                = ", ndim});
        out::print({"x indices (low,up)  = ", ix_lower, ix_upper});
        out::print({"y indices (low,up)  = ", iy_lower, iy_upper});
        out::print({"z indices (low,up)  = ", iz_lower, iz_upper});
        out::print({"table size (x,y,z)  = ", extent[0], extent[1], extent[2]});
        out::print({"SIZE(x,y,z coord.)  = ", static_cast<int>(xv.size()), static_cast<int>(yv.size()),
                    static_cast<int>(zv.size())});
        stop();
    }
    check_nvalues("MapValuesToGridTable", nvalues, static_cast<std::size_t>(datamaptablem.nvalues()),
                  mapped_valuev.size());

    weights w[3];
    for (int axis = 0; axis < ndim; ++axis) {
        // Node indices count from 1, the coordinate spans from 0.
        const double c1 = coords[axis][static_cast<std::size_t>(lower[axis] - 1)];
        const double c2 = coords[axis][static_cast<std::size_t>(upper[axis] - 1)];
        const double p = position[static_cast<std::size_t>(axis)];
        // When both indices name the same node, the cell has no width and the division would fail.
        // Equal shares then average two identical corners, which returns the node's value. The
        // threshold is absolute, in the units of the coordinates.
        if (std::abs(c2 - c1) < 1e-14) {
            w[axis] = {0.5, 0.5};
        } else {
            // With nodes at 2 and 4 and a position of 2.5 the upper share is 0.5 / 2 = 0.25 and
            // the lower 0.75. The shares stay between 0 and 1 only if the given nodes really
            // enclose the position.
            w[axis].upper = (p - c1) / (c2 - c1);
            w[axis].lower = 1.0 - w[axis].upper;
        }
    }

    // Corner values and weights are looked up once and reused for every quantity. Only the first
    // ncorners entries of the two arrays are filled, and only those are read.
    const int ncorners = corners_of(ndim);
    std::span<const double> cell[8];
    double cell_weight[8];
    for (int c = 0; c < ncorners; ++c) {
        int index[3];
        for (int axis = 0; axis < 3; ++axis)
            index[axis] = corner_order[c][axis] ? upper[axis] : lower[axis];
        cell[c] = datamaptablem.valuev(index[0], index[1], index[2]);
        cell_weight[c] = weight_of(w, corner_order[c]);
    }
    for (int i = 0; i < nvalues; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The first corner assigns and the others add, so the caller need not clear the result
        // beforehand.
        mapped_valuev[k] = cell_weight[0] * cell[0][k];
        for (int c = 1; c < ncorners; ++c)
            mapped_valuev[k] += cell_weight[c] * cell[c][k];
    }

    if (debuglevel > 2) debug_lines("MapValuesToGridTable (x,y,z): ", ndim, position, mapped_valuev);
}

void mapvaluestogrid(int ndim, std::span<const double> position, std::pair<double, double> x_bracket,
                     std::pair<double, double> y_bracket, std::pair<double, double> z_bracket, bool search,
                     const datamap::datamapv_type& datamapv, int npoints, int nvalues, int debuglevel,
                     std::span<double> mapped_valuev) {
    // Works in stages: settle the bracketing coordinates per axis, find the points at their
    // combinations, then weight and sum. Each stage relies on the one before having succeeded.
    check_dimension("MapValuesToGrid", ndim, position);
    // A smaller npoints is allowed and limits the search and the matching to the front of the
    // list.
    if (npoints > static_cast<int>(datamapv.size())) {
        out::print({"Error MapValuesToGrid: npoints exceeds the number of data points."});
        out::print({"npoints        = ", npoints});
        out::print({"SIZE(DataMapV) = ", static_cast<int>(datamapv.size())});
        stop();
    }
    // The corner points are not known yet, so only the length of the result can be tested here;
    // their own value counts are tested once they are found.
    check_nvalues("MapValuesToGrid", nvalues, mapped_valuev.size(), mapped_valuev.size());

    auto coord = [](const datamap::datapoints& p, int axis) {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };

    // Bracketing coordinates per axis: [axis][0] lower, [axis][1] upper.
    double bracket[3][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    // Given brackets have to equal point coordinates exactly, because the corner matching below
    // compares without a tolerance.
    if (!search) {
        bracket[0][0] = x_bracket.first;
        bracket[0][1] = x_bracket.second;
        if (ndim >= 2) {
            bracket[1][0] = y_bracket.first;
            bracket[1][1] = y_bracket.second;
        }
        if (ndim == 3) {
            bracket[2][0] = z_bracket.first;
            bracket[2][1] = z_bracket.second;
        }
    } else {
        double best[3][2] = {{1e50, 1e50}, {1e50, 1e50}, {1e50, 1e50}};
        // Whether a point lies on that side at all. The bracket's starting
        // value 0 cannot say it: a data point may sit at coordinate 0.
        bool found[3][2] = {{false, false}, {false, false}, {false, false}};
        // Each axis is searched on its own, so the two brackets may stem from different points.
        // For x coordinates 0, 1, 2 and a position of 1.25 they become 1 and 2. At a position of
        // exactly 1 that point passes both tests, and both brackets are 1.
        for (int i = 0; i < npoints; ++i) {
            for (int axis = 0; axis < ndim; ++axis) {
                const double c = coord(datamapv[static_cast<std::size_t>(i)], axis);
                const double p = position[static_cast<std::size_t>(axis)];
                if (c <= p && p - c <= best[axis][0]) {
                    bracket[axis][0] = c;
                    best[axis][0] = p - c;
                    found[axis][0] = true;
                }
                if (c >= p && c - p <= best[axis][1]) {
                    bracket[axis][1] = c;
                    best[axis][1] = c - p;
                    found[axis][1] = true;
                }
            }
        }
        // A position outside the data on some axis has no enclosing cell: it is
        // answered like a missing corner, never clamped or extrapolated.
        for (int axis = 0; axis < ndim; ++axis) {
            if (!found[axis][0] || !found[axis][1]) {
                // The whole result is cleared, not just nvalues entries, and the call returns
                // normally. An empty point list ends here as well.
                for (double& v : mapped_valuev)
                    v = 0.0;
                return;
            }
        }
    }

    // corner[a][b][c]: the point at (x bracket a, y bracket b, z bracket c).
    int corner[2][2][2];
    // -1 marks a corner without a point, since 0 is a valid list index.
    for (auto& plane : corner)
        for (auto& row : plane)
            for (int& v : row)
                v = -1;
    // Unused axes have a single choice, so their upper corners stay at -1; corner_order never asks
    // for them at this ndim.
    const int ny_choices = ndim >= 2 ? 2 : 1;
    const int nz_choices = ndim == 3 ? 2 : 1;
    for (int i = 0; i < npoints; ++i) {
        const auto& pt = datamapv[static_cast<std::size_t>(i)];
        for (int a = 0; a < 2; ++a) {
            // Exact comparison works because searched brackets are copies of point coordinates.
            // Both sides are tried even after a match, so that one point can fill the lower and
            // the upper corner when the brackets coincide.
            if (pt.x != bracket[0][a]) continue;
            for (int b = 0; b < ny_choices; ++b) {
                if (ndim >= 2 && pt.y != bracket[1][b]) continue;
                for (int c = 0; c < nz_choices; ++c) {
                    if (ndim == 3 && pt.z != bracket[2][c]) continue;
                    corner[a][b][c] = i;
                }
            }
        }
    }
    const int ncorners = corners_of(ndim);
    for (int c = 0; c < ncorners; ++c) {
        // The enclosing coordinates may exist on every axis while the point at one of their
        // combinations does not, for instance when the data do not fill a full rectangular grid.
        if (corner[corner_order[c][0]][corner_order[c][1]][corner_order[c][2]] < 0) {
            for (double& v : mapped_valuev)
                v = 0.0;
            return;
        }
    }

    // Valid only for the corners just checked; any other could still hold -1.
    auto point = [&](int a, int b, int c) -> const datamap::datapoints& {
        return datamapv[static_cast<std::size_t>(corner[a][b][c])];
    };
    // Each point carries its own list of values, so every corner is tested before the first result
    // is written.
    for (int c = 0; c < ncorners; ++c)
        check_nvalues("MapValuesToGrid", nvalues,
                      point(corner_order[c][0], corner_order[c][1], corner_order[c][2]).valuev.size(),
                      mapped_valuev.size());

    weights w[3];
    const auto& base = point(0, 0, 0);
    // The neighbours differ from the base corner along one axis each, which gives the cell width
    // on that axis. The tests on ndim avoid looking up corners that were never filled.
    const datamap::datapoints* neighbour[3] = {&point(1, 0, 0), ndim >= 2 ? &point(0, 1, 0) : nullptr,
                                               ndim == 3 ? &point(0, 0, 1) : nullptr};
    for (int axis = 0; axis < ndim; ++axis) {
        const double c1 = coord(base, axis);
        const double c2 = coord(*neighbour[axis], axis);
        // Coinciding brackets share the weight equally between two copies of the same corner,
        // avoiding a division by zero.
        w[axis].upper = c1 == c2 ? 0.5 : (position[static_cast<std::size_t>(axis)] - c1) / (c2 - c1);
        w[axis].lower = 1.0 - w[axis].upper;
    }

    for (int i = 0; i < nvalues; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        for (int c = 0; c < ncorners; ++c) {
            const double term = weight_of(w, corner_order[c]) *
                                point(corner_order[c][0], corner_order[c][1], corner_order[c][2]).valuev[k];
            // Assigning at the first corner discards whatever the caller left in the entry.
            if (c == 0)
                mapped_valuev[k] = term;
            else
                mapped_valuev[k] += term;
        }
    }

    if (debuglevel > 2) debug_lines("MapValuesToGrid (x,y,z): ", ndim, position, mapped_valuev);
}

} // namespace sq3::interpolation
