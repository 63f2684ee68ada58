/*
 * Derives the matrices from Cartesian crystal coordinates to lattice coordinates for zincblende
 * and wurtzite from the database. For both classes it reads three axis directions, the metric and
 * three lengths, then passes them through axes_matrix, which scales, normalises and transposes.
 * Wurtzite directions are first reduced from four indices to three, so that the same code serves
 * both classes.
 */
#include "input_parser/orientation/read_crystal_xyz_axes.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/orientation/crystal_metric.hpp"
#include "input_parser/orientation/crystal_restrictions.hpp"
#include "input_parser/orientation/orientation_text.hpp"

#include <string>
#include <vector>

namespace sq3::mod_read_crystal_xyz_axes {

namespace {

namespace cr = crystal_restrictions;
using block_entries::entries;
using block_entries::source;

// The heading and the word that the shared checks put into their messages for this reader.
constexpr cr::voice reader{"ERROR detected in SUBROUTINE read_crystal_xyz_axes().", "miller"};
constexpr std::string_view axis_specifiers[3] = {"miller-direction-of-cx", "miller-direction-of-cy",
                                                 "miller-direction-of-cz"};

// The three axis directions of one class, each checked: present, of
// `indices` indices, not all zero and, for wurtzite, i = -(h+k).
std::array<std::vector<int>, 3> axis_directions(std::string_view keyword, int indices, bool wurtzite) {
    std::array<std::vector<int>, 3> d;
    entries e(keyword, source::database);
    // A walk has to be moved onto its first entry before values can be fetched.
    e.next();
    for (int a = 1; a <= 3; ++a) {
        const std::string_view specifier = axis_specifiers[a - 1];
        const std::vector<int>* v = nullptr;
        // The checks build on one another: presence before the pointer is followed, the number of
        // indices before their values are judged. For wurtzite (2 -1 -1 0) passes, since -(2 - 1)
        // = -1, while (2 -1 0 0) is refused.
        if (!e.get(specifier, v)) cr::missing(reader, keyword, specifier);
        if (static_cast<int>(v->size()) != indices)
            cr::wrong_size(reader, static_cast<int>(v->size()), keyword, specifier);
        if (cr::all_zero(*v)) cr::all_zero(reader, keyword, specifier, e.line());
        if (wurtzite && cr::breaks_hkil(*v)) cr::hkil_rule(reader, keyword, specifier, e.line());
        at1(d, a) = *v;
    }
    return d;
}

std::array<double, 3> cxyz_lattice_constants(std::string_view keyword) {
    entries e(keyword, source::database);
    e.next();
    const std::vector<double>* l = nullptr;
    if (!e.get("lattice-constants-for-cxyz", l)) cr::missing(reader, keyword, "lattice-constants-for-cxyz");
    // The lengths must be unambiguous, so a further entry of the keyword ends in a report.
    if (e.next()) cr::multiple(reader, keyword, "lattice-constants-for-cxyz");
    if (l->size() != 3) {
        out::line(reader.head);
        orientation_text::line("You specified", {static_cast<int>(l->size())},
                               " lattice constants. However,");
        out::line("I want exactly 3 constants.");
        stop();
    }
    return {at1(*l, 1), at1(*l, 2), at1(*l, 3)};
}

// The unit axes as columns: the rows of the checked, normalised directions
// transposed.
matrix3 axes_matrix(const std::array<std::array<double, 3>, 3>& directions,
                    const std::array<double, 3>& lengths, const matrix3& g) {
    // Miller components count lattice vectors, whereas the result needs components along unit
    // lattice vectors, hence the lengths. With lengths (0.3, 0.3, 0.5) the direction (1, 0, 1)
    // becomes (0.3, 0, 0.5) before it is normalised with the metric.
    matrix3 m{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t c = 0; c < 3; ++c)
            m[a][c] = directions[a][c] * lengths[c];
    const matrix3 r = crystal_metric::norm_cxyz(g, m);
    // norm_cxyz works with one axis per row; callers expect one axis per column, so that matrix
    // times column vector converts from Cartesian coordinates.
    matrix3 t{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t c = 0; c < 3; ++c)
            t[c][a] = r[a][c];
    return t;
}

} // namespace

void read_crystal_xyz_axes(matrix3& zincblende_axes, matrix3& wurtzite_axes) {
    // The expected number of indices is fetched first, because axis_directions measures the
    // directions against it.
    const int nz = cr::miller_size(reader, cr::zb_keyword, cr::zb_indices);
    const int nw = cr::miller_size(reader, cr::wz_keyword, cr::wz_indices);
    const auto zb = axis_directions(cr::zb_keyword, nz, false);
    const auto wz = axis_directions(cr::wz_keyword, nw, true);
    const matrix3 gz = cr::metric(cr::direction_cosines(reader, cr::zb_keyword));
    const matrix3 gw = cr::metric(cr::direction_cosines(reader, cr::wz_keyword));

    std::array<std::array<double, 3>, 3> zb_directions{}, wz_directions{};
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t c = 0; c < 3; ++c)
            zb_directions[a][c] = zb[a][c];
        // three_index takes real numbers, so the integer indices are copied into a vector of
        // doubles. The zincblende indices are taken over as they are.
        wz_directions[a] = cr::three_index(std::vector<double>(wz[a].begin(), wz[a].end()));
    }
    const auto lz = cxyz_lattice_constants(cr::zb_keyword);
    const auto lw = cxyz_lattice_constants(cr::wz_keyword);
    zincblende_axes = axes_matrix(zb_directions, lz, gz);
    wurtzite_axes = axes_matrix(wz_directions, lw, gw);
}

} // namespace sq3::mod_read_crystal_xyz_axes
