/*
 * Builds and checks right-handed orthonormal axes whose components are given in lattice
 * coordinates, where lengths and angles come from a metric matrix g instead of the plain dot
 * product. One routine completes two given axes with their normal; the other takes three axes and
 * verifies them. Both first make sure g can be inverted, then normalise, then test orthogonality,
 * and only then form cross products, which rely on orthonormal input.
 */
#include "input_parser/orientation/crystal_metric.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/orientation/orientation_text.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace sq3::crystal_metric {

namespace {

// Two directions count as orthogonal while |dot| does not exceed 2^-52.
constexpr double orthogonality_tolerance = 2.220446049250313e-16;

using row = std::array<double, 3>;

// Computes x^T g y. With the metric of gik(), (1,0,0) and (0,1,0) give about -0.5, the cosine of
// 120 degrees, and not 0.
double dot(const matrix3& g, const row& x, const row& y) {
    double s = 0;
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k)
            s += at1(x, j) * at1(at1(g, j), k) * at1(y, k);
    return s;
}

// The inverse of g, after making sure it exists; `routine` names the caller.
matrix3 checked_inverse(const matrix3& g, std::string_view routine) {
    // The negated comparison below also stops on a NaN determinant, which d <= 0 would let
    // through.
    const double d = det_gik(g);
    // The cosines of three independent unit vectors give a positive
    // determinant; zero or less is no lattice.
    if (!(d > 0))
        stop("Error " + std::string(routine) +
             ": Division by zero: the lattice metric is singular (det_gik = " + fortran_format::free_real(d) +
             ").");
    return gik_inv(g);
}

// Row n of v divided by its length in g.
row normalised(const matrix3& g, const matrix3& v, int n, std::string_view routine) {
    const row& w = at1(v, n);
    const double s = dot(g, w, w);
    // Catches a zero direction, and a NaN, before the square root and the divisions.
    if (!(s > 0))
        stop("Error " + std::string(routine) + ": Division by zero: direction " + std::to_string(n) +
             " has no length in the lattice metric.");
    const double length = std::sqrt(s);
    return {w[0] / length, w[1] / length, w[2] / length};
}

// x cross y in the lattice basis: the components of the normal direction
// in the same lattice coordinates, of unit length for orthonormal x and y.
row cross(const matrix3& g, const matrix3& ginv, const row& x, const row& y) {
    matrix3 abs_g{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            abs_g[i][k] = std::abs(g[i][k]);
    // The volume of the cell spanned by the basis vectors scales the permutation symbol to this
    // basis. For gik() the determinant is about 0.75 with or without the absolute values, so the
    // volume is about 0.866.
    const double volume = std::sqrt(det_gik(abs_g));
    row z{};
    for (int c = 1; c <= 3; ++c)
        for (const auto& p : ijk_eps) {
            const int i = p[0], j = p[1], k = p[2];
            // The sum over j and k gives the normal's covariant components; ginv turns them back
            // into lattice coordinates. With an identity metric, (1,0,0) and (0,1,0) give (0,0,1).
            at1(z, c) += eijk(i, j, k) * at1(at1(ginv, i), c) * at1(x, j) * at1(y, k) * volume;
        }
    return z;
}

} // namespace

int eijk(int i, int j, int k) {
    if (i == j || j == k || i == k) return 0;
    // The sign comes from the position in ijk_eps: the first three rows count as even
    // permutations, later ones as odd, so the order of that table matters.
    for (std::size_t r = 0; r < ijk_eps.size(); ++r)
        if (ijk_eps[r][0] == i && ijk_eps[r][1] == j && ijk_eps[r][2] == k) return r < 3 ? 1 : -1;
    return 0;
}

// Metric of unit basis vectors with 120 degrees between the first two and the third perpendicular
// to both. It holds angles only, so lattice constants do not enter. The cosine of 90 degrees comes
// out as a tiny nonzero number in floating point.
matrix3 gik() {
    const double deg = std::numbers::pi / 180.0;
    const double c120 = std::cos(120.0 * deg);
    const double c90 = std::cos(90.0 * deg);
    return {{{1.0, c120, c90}, {c120, 1.0, c90}, {c90, c90, 1.0}}};
}

// Valid only for a symmetric matrix with three equal diagonal elements: it reads g[0][0] and the
// upper triangle and ignores the rest. For gik() it gives about 1 - 0.25 = 0.75.
double det_gik(const matrix3& g) {
    const double a = g[0][0], b = g[0][1], c = g[0][2], d = g[1][2];
    return a * a * a - a * b * b - a * c * c + 2.0 * b * c * d - a * d * d;
}

// Cofactors over the determinant, under the same assumptions as det_gik. The division is
// unguarded, so callers here go through checked_inverse. For gik(), r[0][0] is about 1 / 0.75 =
// 1.333 and r[0][1] about 0.5 / 0.75 = 0.667.
matrix3 gik_inv(const matrix3& g) {
    const double a = g[0][0], b = g[0][1], c = g[0][2], d = g[1][2];
    const double D = det_gik(g);
    matrix3 r{};
    r[0][0] = (a * a - d * d) / D;
    r[1][1] = (a * a - c * c) / D;
    r[2][2] = (a * a - b * b) / D;
    r[0][1] = r[1][0] = (c * d - a * b) / D;
    r[0][2] = r[2][0] = (b * d - a * c) / D;
    r[1][2] = r[2][1] = (b * c - a * d) / D;
    return r;
}

// Rows ia and ib of v are the given axes; the remaining row is never read and is replaced by their
// normal.
matrix3 miller(const matrix3& g, const matrix3& v, int ia, int ib) {
    const auto head = [] {
        out::line("ERROR detected in FUNCTION miller(...) called by subroutine");
        out::line("dflt_material_orientation().");
    };
    const auto received = [&] { orientation_text::line("Coordinate axes numbers received: ", {ia, ib}); };
    if (ia < 1 || ia > 3 || ib < 1 || ib > 3) {
        head();
        received();
        out::line("Are you joking?");
        stop();
    }
    const matrix3 ginv = checked_inverse(g, "miller");
    matrix3 r{};
    at1(r, ia) = normalised(g, v, ia, "miller");
    at1(r, ib) = normalised(g, v, ib, "miller");
    // Equal axis numbers pass the range check but stop here, because a unit vector's product with
    // itself is 1.
    if (std::abs(dot(g, at1(r, ia), at1(r, ib))) > orthogonality_tolerance) {
        head();
        out::line("The two coordinate axes you gave me are not orthogonal!");
        out::line("Remember, I need two axes of a cartesian coordinate system in");
        out::line("terms of miller indices, specifing the directions.");
        received();
        stop();
    }
    // The cyclic triple (i, j, m) that holds the pair, in either order.
    const int i = (ia == 1 && ib == 2) || (ia == 2 && ib == 1)   ? 1
                  : (ia == 2 && ib == 3) || (ia == 3 && ib == 2) ? 2
                                                                 : 3;
    // Stepping cyclically makes the result right-handed whatever the argument order: ia = 1, ib =
    // 3 gives i = 3, j = 1, m = 2, so row 2 is row 3 cross row 1.
    const int j = i % 3 + 1;
    const int m = j % 3 + 1;
    at1(r, m) = cross(g, ginv, at1(r, i), at1(r, j));
    return r;
}

matrix3 norm_cxyz(const matrix3& g, const matrix3& v) {
    const auto head = [] {
        out::line("ERROR detected in FUNCTION norm_cxyz(...) called by subroutine");
        out::line("read_crystal_xyz_axes().");
    };
    const matrix3 ginv = checked_inverse(g, "norm_cxyz");
    matrix3 r{};
    for (int n = 1; n <= 3; ++n)
        at1(r, n) = normalised(g, v, n, "norm_cxyz");
    for (const auto& [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
        if (std::abs(dot(g, at1(r, a), at1(r, b))) > orthogonality_tolerance) {
            head();
            out::line("The coordinate axes you gave me are not orthogonal!");
            out::line("Remember, I need the axes of a cartesian coordinate system in");
            out::line("terms of miller indices, specifing the directions.");
            out::line("This coordinate system is the one which is fixed to the crystal.");
            stop();
        }
    }
    // Each axis is rebuilt from the other two in cyclic order, purely for comparison.
    matrix3 c{};
    at1(c, 3) = cross(g, ginv, at1(r, 1), at1(r, 2));
    at1(c, 2) = cross(g, ginv, at1(r, 3), at1(r, 1));
    at1(c, 1) = cross(g, ginv, at1(r, 2), at1(r, 3));
    for (int n = 1; n <= 3; ++n) {
        // In a right-handed set each axis matches its rebuilt one and the product is 1; in a
        // left-handed set it is -1, a deviation of 2.
        if (std::abs(dot(g, at1(r, n), at1(c, n)) - 1.0) > orthogonality_tolerance) {
            head();
            out::line("Coordinate axes specified for the cartesian coordinate fixed to the");
            out::line("seems to be not right handed.");
            stop();
        }
    }
    // The result is the normalised input axes, not the rebuilt ones.
    return r;
}

} // namespace sq3::crystal_metric
