// The point-in-shape tests of the base geometries. Every comparison is
// exact, both ends included, except for the obelisk, which accepts points up
// to 1e-14 outside its faces.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::mod_cluster_regions {

namespace {

// Sines and cosines of pi/6 and pi/3 as double precision gives them.
constexpr double s30 = 0.49999999999999994;
constexpr double c30 = 0.8660254037844387;
constexpr double c60 = 0.5000000000000001;
constexpr double s60 = 0.8660254037844386;

// Absolute, in the units of the coordinates, and not scaled with the shape. The obelisk test also
// uses it to decide whether a base pair counts as flat.
constexpr double obelisk_tolerance = 1e-14;

// The result is a view into the caller's characters and lives only as long as they do. Tabs and
// leading blanks are kept and so count in a comparison.
std::string_view rtrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool between(double x, double a, double b) {
    return std::min(a, b) <= x && x <= std::max(a, b);
}

// The closed triangle with corners (x[k], y[k]), point (u, v).
bool in_triangle(double u, double v, const std::array<double, 3>& x, const std::array<double, 3>& y) {
    const double xmin = std::min({x[0], x[1], x[2]});
    const double xmax = std::max({x[0], x[1], x[2]});
    if (u < xmin || u > xmax) return false;
    // With all three corners at one x, every branch below would divide by zero, so this has to
    // come before any slope is formed.
    if (x[0] == x[1] && x[1] == x[2]) return false;
    // Edge a-b (a < b) evaluated from corner a.
    auto edge = [&](int a, int b) { return y[a] + (y[b] - y[a]) / (x[b] - x[a]) * (u - x[a]); };
    double e1, e2;
    // Two corners at the same x have no slope between them. The other two edges run from them to
    // the third corner and bound v at every u in range, so they suffice.
    if (x[0] == x[1]) {
        e1 = edge(0, 2);
        e2 = edge(1, 2);
    } else if (x[0] == x[2]) {
        e1 = edge(0, 1);
        e2 = edge(1, 2);
    } else if (x[1] == x[2]) {
        e1 = edge(0, 1);
        e2 = edge(0, 2);
    } else {
        // The edge from the leftmost to the rightmost corner bounds v on one side, the shorter
        // edge above u on the other. For corners (0,0), (4,0), (1,3) and u = 2 the order is 0, 2,
        // 1; the long edge gives 0 and the edge of corners 1 and 2 gives 0 + 3 / (1 - 4) * (2 - 4)
        // = 2, so v from 0 to 2 is inside.
        std::array<int, 3> order{0, 1, 2};
        std::sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
        const int l = order[0], m = order[1], r = order[2];
        // Starting from the lower-numbered corner gives an edge the same rounding whichever way
        // the sort places its ends, which matters because v is compared without a tolerance.
        auto edge_between = [&](int a, int b) { return a < b ? edge(a, b) : edge(b, a); };
        e1 = edge_between(l, r);
        e2 = u <= x[m] ? edge_between(l, m) : edge_between(m, r);
    }
    return between(v, e1, e2);
}

[[noreturn]] void not_parallel(std::string_view text, int line) {
    out::print({text});
    out::print({"Last line read from input file was line no. ", line});
    stop();
}

// The values are (lower, upper) pairs, one per axis, and must be in that order: a pair with lower
// above upper contains no point.
bool box(std::span<const double> v, std::span<const double> p, int axes) {
    for (int i = 0; i < axes; ++i)
        if (!(v[2 * i] <= p[i] && p[i] <= v[2 * i + 1])) return false;
    return true;
}

bool prism(std::span<const double> v, std::span<const double> p) {
    // Six corners of three coordinates each, both arguments counted from 1: corner 4 on axis 3 is
    // v[11].
    auto c = [&](int corner, int axis) { return v[3 * (corner - 1) + (axis - 1)]; };
    // An axis can be the height only if corners 1-3 share one coordinate on it and corners 4-6
    // share one, compared exactly.
    auto flat = [&](int axis) {
        return c(1, axis) == c(2, axis) && c(2, axis) == c(3, axis) && c(4, axis) == c(5, axis) &&
               c(5, axis) == c(6, axis);
    };
    int height, first, second;
    // The first flat axis wins, and the in-plane axes follow it cyclically.
    if (flat(1)) {
        height = 1, first = 2, second = 3;
    } else if (flat(2)) {
        height = 2, first = 3, second = 1;
    } else if (flat(3)) {
        height = 3, first = 1, second = 2;
    } else {
        out::print({"Error is_in_region: Currently 'triangular-prism' must be oriented so"});
        out::print({"that the triangle is perpendicular to the either the x,y or z direction."});
        out::print({" e.g. for z-direction: => corner-coordinates => z1 = z2 = z3; z4 = z5 = z6"});
        stop();
    }
    const std::array<double, 3> point{p[first - 1], p[second - 1], p[height - 1]};
    // Corners 1-3 alone shape the cross-section and corner 4 gives the other height; corners 5 and
    // 6 matter only to the flatness test.
    const std::array<double, 3> x{c(1, first), c(2, first), c(3, first)};
    const std::array<double, 3> y{c(1, second), c(2, second), c(3, second)};
    return checktriangularprism(point, x, y, c(1, height), c(4, height));
}

bool semi_ellipse(std::span<const double> v, std::span<const double> p) {
    const double bl1 = v[0], bu1 = v[1], bl2 = v[2], bu2 = v[3], t1 = v[4], t2 = v[5];
    // The ellipse equation below describes a full ellipse. This box, spanned by the base line and
    // the tip (t1, t2), cuts off the half behind the base line.
    if (!(std::min(bl1, t1) <= p[0] && p[0] <= std::max(bu1, t1))) return false;
    if (!(std::min(bl2, t2) <= p[1] && p[1] <= std::max(bu2, t2))) return false;
    double c1, c2, r1, r2;
    // The centre is the foot of the tip on the base line, which need not be its midpoint.
    if (bl1 == bu1) {
        c1 = bl1, c2 = t2;
        r1 = std::fabs(t1 - bl1);
        r2 = p[1] > t2 ? std::fabs(bu2 - t2) : std::fabs(t2 - bl2);
    } else {
        c1 = t1, c2 = bl2;
        r2 = std::fabs(t2 - bl2);
        // Each side of the tip has its own half-axis. With base 0 to 10 on axis 1 at height 0 and
        // tip (4, 3), the point (7, 1) uses r1 = 6 and gives 0.25 + 0.11, inside; (1, 2) uses r1 =
        // 4 and gives 0.5625 + 0.444, just outside.
        r1 = p[0] > t1 ? std::fabs(bu1 - t1) : std::fabs(t1 - bl1);
    }
    const double a = (p[0] - c1) / r1, b = (p[1] - c2) / r2;
    return a * a + b * b <= 1.0;
}

bool semiellipsoid(std::span<const double> v, std::span<const double> p) {
    for (int i = 0; i < 3; ++i)
        if (!(std::min(v[2 * i], v[6 + i]) <= p[i] && p[i] <= std::max(v[2 * i + 1], v[6 + i]))) return false;
    // The first axis on which the base pair is equal is the one the body rises along.
    int h = -1;
    for (int i = 0; i < 3 && h < 0; ++i)
        if (v[2 * i] == v[2 * i + 1]) h = i;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double t = v[6 + i];
        double centre, half;
        // Along h the half-axis runs from the base plane to the tip. On the other axes the tip's
        // coordinate is the centre, and the half-axis is the distance to the base bound on the
        // point's side.
        if (i == h) {
            centre = v[2 * i];
            half = std::fabs(t - v[2 * i]);
        } else {
            centre = t;
            half = p[i] > t ? std::fabs(v[2 * i + 1] - t) : std::fabs(t - v[2 * i]);
        }
        const double q = (p[i] - centre) / half;
        sum += q * q;
    }
    return sum <= 1.0;
}

// Base pair list (Bl_i, Bu_i) at v[0..5], top pair list (Tl_i, Tu_i) at v[6..11].
struct faces {
    std::span<const double> v;
    double bl(int i) const { return v[2 * i]; }
    double bu(int i) const { return v[2 * i + 1]; }
    double tl(int i) const { return v[6 + 2 * i]; }
    double tu(int i) const { return v[6 + 2 * i + 1]; }
};

bool obelisk(std::span<const double> v, std::span<const double> p, int line) {
    const faces f{v};
    const double eps = obelisk_tolerance;
    int h = -1;
    for (int i = 0; i < 3; ++i) {
        // Every axis with a flat base needs a flat top too, even after the first one has become
        // the height axis. The base is compared within the tolerance, the top exactly.
        if (std::fabs(f.bu(i) - f.bl(i)) < eps) {
            if (f.tl(i) != f.tu(i))
                not_parallel("Base plane and top plane must be parallel for obelisk.", line);
            if (h < 0) h = i;
        }
    }
    if (h < 0) return false;
    const double ph = p[h];
    // The top may lie on either side of the base, so the height is accepted in both directions.
    const bool upward = ph - f.bl(h) > -eps && f.tl(h) - ph > -eps;
    const bool downward = ph - f.tl(h) > -eps && f.bl(h) - ph > -eps;
    if (!upward && !downward) return false;
    for (int i = 0; i < 3; ++i) {
        if (i == h) continue;
        // The bounds move linearly from base to top. With a base of 0 to 10 at height 0 and a top
        // of 2 to 8 at height 4, a point at height 2 must lie between 0 + 2 / 4 * 2 = 1 and 10 - 2
        // / 4 * 2 = 9.
        const double lower = f.bl(i) + (f.tl(i) - f.bl(i)) / (f.tl(h) - f.bl(h)) * (ph - f.bl(h));
        const double upper = f.bu(i) + (f.tu(i) - f.bu(i)) / (f.tu(h) - f.bu(h)) * (ph - f.bu(h));
        if (!(p[i] - lower > -eps && upper - p[i] > -eps)) return false;
    }
    return true;
}

bool cone(std::span<const double> v, std::span<const double> p, int line) {
    const faces f{v};
    // This also limits the height to the range between the two faces; the interpolation below
    // would otherwise continue the cone beyond them.
    for (int i = 0; i < 3; ++i)
        if (!(std::min(f.bl(i), f.tl(i)) <= p[i] && p[i] <= std::max(f.bu(i), f.tu(i)))) return false;
    int h = -1;
    for (int i = 0; i < 3; ++i) {
        if (f.bl(i) == f.bu(i)) {
            if (f.tl(i) != f.tu(i)) not_parallel("Base plane and top plane of cone must be parallel.", line);
            if (h < 0) h = i;
        }
    }
    if (h < 0) return false;
    const double zb = (f.bl(h) + f.bu(h)) / 2, zt = (f.tl(h) + f.tu(h)) / 2;
    const double s = (p[h] - zb) / (zt - zb);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (i == h) continue;
        // Centre and radius are interpolated separately on each axis, so the faces may be elliptic
        // and shifted against each other. A base of 0 to 10 and a top of 4 to 6 have radii 5 and
        // 1; halfway up (s = 0.5) the radius is 3 around 5.
        const double cb = (f.bl(i) + f.bu(i)) / 2, rb = (f.bu(i) - f.bl(i)) / 2;
        const double ct = (f.tl(i) + f.tu(i)) / 2, rt = (f.tu(i) - f.tl(i)) / 2;
        const double c = cb + (ct - cb) * s, r = rb + (rt - rb) * s;
        const double q = (p[i] - c) / r;
        sum += q * q;
    }
    return sum <= 1.0;
}

// The hexagon's half-extents at the base (ab along u, bb along w) and at the
// top, and its axes; shared by the test and the bounding box.
struct hexagon_frame {
    // Axis indices from 0; h stays -1 when the base is flat on no axis, and callers must check
    // that before using the other members.
    int h = -1, u = -1, w = -1;
    double ab = 0, at = 0, bb = 0, bt = 0;
    bool tapered = false; // the top's in-plane bounds differ from the base's
};

// With `check` set, a base flat on an axis where the top is not ends the run.
hexagon_frame hexagon_of(const faces& f, int line, bool check) {
    hexagon_frame x;
    for (int i = 0; i < 3; ++i) {
        if (f.bl(i) == f.bu(i)) {
            if (check && f.tl(i) != f.tu(i))
                not_parallel("Base plane and top plane must be parallel for hexagonal-obelisk.", line);
            if (x.h < 0) x.h = i;
        }
    }
    if (x.h < 0) return x;
    x.u = (x.h + 1) % 3;
    x.w = (x.h + 2) % 3;
    const int u = x.u, w = x.w;
    // The shorter in-plane extent of the top face, for base and top alike, selects the axis across
    // two opposite sides; equal extents take the second branch. The half-extent along the other
    // axis is half a side, not the distance to a corner: 3 across gives 3 * tan(30 degrees) =
    // 1.732, while the corners lie at 3.464.
    if (f.tu(w) - f.tl(w) < f.tu(u) - f.tl(u)) {
        x.bb = (f.bu(w) - f.bl(w)) / 2;
        x.bt = (f.tu(w) - f.tl(w)) / 2;
        x.ab = x.bb / c30 * s30;
        x.at = x.bt / c30 * s30;
    } else {
        x.ab = (f.bu(u) - f.bl(u)) / 2;
        x.at = (f.tu(u) - f.tl(u)) / 2;
        x.bb = x.ab / c30 * s30;
        x.bt = x.at / c30 * s30;
    }
    x.tapered = f.tl(u) != f.bl(u) || f.tu(u) != f.bu(u) || f.tl(w) != f.bl(w) || f.tu(w) != f.bu(w);
    return x;
}

bool hexagonal_obelisk(std::span<const double> v, std::span<const double> p, int line) {
    const faces f{v};
    const hexagon_frame x = hexagon_of(f, line, true);
    if (x.h < 0) return false;
    const int h = x.h, u = x.u, w = x.w;
    const double height = f.tu(h) - f.bu(h);
    // A top face in the base plane leaves no volume.
    if (height == 0.0) return false;
    const double dh = p[h] - f.bl(h);
    double a = x.ab, b = x.bb;
    if (x.tapered) {
        // Linear in the height above the base: half-extents of 4 at the base and 2 at the top, 10
        // apart, give 4 - 2 / 10 * 5 = 3 halfway up.
        a = x.ab - (x.ab - x.at) / height * dh;
        b = x.bb - (x.bb - x.bt) / height * dh;
    }
    // The centre is the base's at every height; the top's bounds change only the size.
    const double du = p[u] - (f.bl(u) + f.bu(u)) / 2;
    const double dw = p[w] - (f.bl(w) + f.bu(w)) / 2;
    auto in_rectangle = [&](double s, double t) { return -a <= s && s <= a && -b <= t && t <= b; };
    // A regular hexagon is the union of three rectangles, each spanned by two opposite sides, so
    // the point is tried as it is and turned by 60 degrees either way. With a = 1.732 and b = 3,
    // the point (3, 0) fails the first rectangle but turns into (1.5, -2.598), which is inside.
    const bool in_hexagon = in_rectangle(du, dw) || in_rectangle(du * c60 + dw * s60, dw * c60 - du * s60) ||
                            in_rectangle(du * c60 - dw * s60, dw * c60 + du * s60);
    return in_hexagon && 0.0 <= dh && dh <= height;
}

} // namespace

bool checktriangularprism(const std::array<double, 3>& point, const std::array<double, 3>& x,
                          const std::array<double, 3>& y, double h1, double h2) {
    // The caller has to put the height last, as prism does when it reorders the coordinates.
    return between(point[2], h1, h2) && in_triangle(point[0], point[1], x, y);
}

base_geometry geometry_of(const base_geometry_names& names, std::string_view name) {
    // Database positions in the order in which the names are compared.
    static constexpr std::array<std::pair<int, base_geometry>, 10> order{{
        {0, base_geometry::box_1d},
        {1, base_geometry::box_2d},
        {2, base_geometry::triangle},
        {9, base_geometry::triangular_prism},
        {3, base_geometry::semi_ellipse},
        {4, base_geometry::box_3d},
        {5, base_geometry::obelisk},
        {6, base_geometry::cone},
        {7, base_geometry::semiellipsoid},
        {8, base_geometry::hexagonal_obelisk},
    }};
    const std::string_view wanted = rtrim(name);
    // Order decides when names repeat: if positions 3 and 9 hold the same name, the prism at 9 is
    // found before the half ellipse.
    for (const auto& [position, g] : order)
        if (rtrim(names[static_cast<std::size_t>(position)]) == wanted) return g;
    out::print({"Don't know this geometry element! What do you mean with this "});
    out::print({"geometry element?", std::string(wanted)});
    stop();
}

// The list number is the geometry's position within its own dimension, so shapes of different
// dimensions share lists: the half ellipse (2D-3) and the cone (3D-3) both use list 3.
int list_of(base_geometry g) {
    switch (g) {
    case base_geometry::box_1d:
    case base_geometry::box_2d:
    case base_geometry::box_3d:
        return 1;
    case base_geometry::triangle:
    case base_geometry::obelisk:
        return 2;
    case base_geometry::semi_ellipse:
    case base_geometry::cone:
        return 3;
    case base_geometry::semiellipsoid:
        return 4;
    case base_geometry::hexagonal_obelisk:
        return 5;
    case base_geometry::triangular_prism:
        return 6;
    }
    return 1;
}

// The lengths are not checked here. The tests read 2 values per axis for boxes, 6 for the triangle
// and the half ellipse, 9 for the half ellipsoid, 12 for the three frustums and 18 for the prism.
bool point_in_shape(base_geometry g, std::span<const double> values, int line,
                    std::span<const double> point) {
    switch (g) {
    case base_geometry::box_1d:
        return box(values, point, 1);
    case base_geometry::box_2d:
        return box(values, point, 2);
    case base_geometry::box_3d:
        return box(values, point, 3);
    case base_geometry::triangle:
        return in_triangle(point[0], point[1], {values[0], values[2], values[4]},
                           {values[1], values[3], values[5]});
    case base_geometry::triangular_prism:
        return prism(values, point);
    case base_geometry::semi_ellipse:
        return semi_ellipse(values, point);
    case base_geometry::semiellipsoid:
        return semiellipsoid(values, point);
    case base_geometry::obelisk:
        return obelisk(values, point, line);
    case base_geometry::cone:
        return cone(values, point, line);
    case base_geometry::hexagonal_obelisk:
        return hexagonal_obelisk(values, point, line);
    }
    return false;
}

bool is_in_region(const shape_lists& lists, const base_geometry_names& names, std::string_view base_geometry,
                  int line, std::span<const double> point) {
    // The name is looked up again on every call; for many points of one region, resolve it once
    // and call point_in_shape directly.
    const auto g = geometry_of(names, base_geometry);
    return point_in_shape(g, at1(lists, list_of(g)), line, point);
}

// assign_region tests only grid points inside this box, so a bound that is too tight would
// silently lose points. Elements for axes the geometry lacks are left untouched.
void shape_bounding_box(base_geometry g, std::span<const double> values, std::span<double> lower,
                        std::span<double> upper) {
    auto span_of = [&](int axis, std::initializer_list<double> xs) {
        lower[static_cast<std::size_t>(axis)] = std::min(xs);
        upper[static_cast<std::size_t>(axis)] = std::max(xs);
    };
    const auto& v = values;
    switch (g) {
    case base_geometry::box_1d:
    case base_geometry::box_2d:
    case base_geometry::box_3d: {
        const int axes = g == base_geometry::box_1d ? 1 : g == base_geometry::box_2d ? 2 : 3;
        for (int i = 0; i < axes; ++i)
            span_of(i, {v[2 * i], v[2 * i + 1]});
        break;
    }
    case base_geometry::triangle:
        for (int i = 0; i < 2; ++i)
            span_of(i, {v[i], v[2 + i], v[4 + i]});
        break;
    case base_geometry::triangular_prism:
        for (int i = 0; i < 3; ++i)
            span_of(i, {v[i], v[3 + i], v[6 + i], v[9 + i], v[12 + i], v[15 + i]});
        break;
    case base_geometry::semi_ellipse:
        for (int i = 0; i < 2; ++i)
            span_of(i, {v[2 * i], v[2 * i + 1], v[4 + i]});
        break;
    case base_geometry::semiellipsoid:
        for (int i = 0; i < 3; ++i)
            span_of(i, {v[2 * i], v[2 * i + 1], v[6 + i]});
        break;
    case base_geometry::obelisk:
    case base_geometry::cone:
        // Cross-sections change linearly between the two faces, so a box around both faces holds
        // everything between them.
        for (int i = 0; i < 3; ++i)
            span_of(i, {v[2 * i], v[2 * i + 1], v[6 + 2 * i], v[6 + 2 * i + 1]});
        break;
    case base_geometry::hexagonal_obelisk: {
        for (int i = 0; i < 3; ++i)
            span_of(i, {v[2 * i], v[2 * i + 1], v[6 + 2 * i], v[6 + 2 * i + 1]});
        // The hexagon is centred on the base and reaches beyond its pair lists
        // along the axis through its corners: widen the box to the hexagon at
        // the base and at the top face (its extent changes linearly between).
        const faces f{v};
        // The parallel check is off, so no message can arise and the line number 0 is never
        // printed.
        const hexagon_frame x = hexagon_of(f, 0, false);
        // Without a height axis the hexagon test rejects every point, so the box from the pair
        // lists can stay.
        if (x.h < 0) break;
        const double cu = (f.bl(x.u) + f.bu(x.u)) / 2, cw = (f.bl(x.w) + f.bu(x.w)) / 2;
        double eu = 0.0, ew = 0.0;
        for (const auto& [a, b] : {std::pair{x.ab, x.bb}, std::pair{x.at, x.bt}}) {
            // The largest reach of the upright and the turned rectangles: a = 1.732 and b = 3 give
            // 0.866 + 2.598 = 3.464 along u, the corner distance, and 3 along w.
            eu = std::max({eu, a, a * c60 + b * s60});
            ew = std::max({ew, b, a * s60 + b * c60});
        }
        const auto u = static_cast<std::size_t>(x.u), w = static_cast<std::size_t>(x.w);
        lower[u] = std::min(lower[u], cu - eu);
        upper[u] = std::max(upper[u], cu + eu);
        lower[w] = std::min(lower[w], cw - ew);
        upper[w] = std::max(upper[w], cw + ew);
        break;
    }
    }
}

} // namespace sq3::mod_cluster_regions
