/*
 * Decides whether a point lies inside a shape. Boxes compare coordinates with sorted ranges, while
 * solids are reduced during preparation to half-spaces and quadrics, and a point is inside when it
 * satisfies all of them. Preparation therefore has to run before any containment test. Faces are
 * built with normals pointing into the solid, which depends on the order of their corners.
 * Boundary rules are chosen so that shapes sharing a flat face do not both claim the points on it.
 */
#include "input/region_shapes.hpp"

#include <cmath>
#include <utility>

#include "driver/fatal.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

Point3 minus(const Point3& a, const Point3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point3 cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point3& a, const Point3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Lets the input give bounds in either order; the range tests and corner numbering rely on the
// smaller one coming first.
void ascending(std::array<double, 2>& pair) {
    if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
}

Point3 mid(const Point3& a, const Point3& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// The point a quarter of the way from a to b.
Point3 quarter(const Point3& a, const Point3& b) {
    return {(3 * a[0] + b[0]) / 4, (3 * a[1] + b[1]) / 4, (3 * a[2] + b[2]) / 4};
}

} // namespace

LineG::LineG() {
    addRealVector("x", x, Units::nm, nullptr);
}

// axes_ is the number of leading pairs among x, y, z that LineG::contains() tests, so a rectangle
// leaves z unbounded.
RectangleG::RectangleG() {
    addRealVector("y", y, Units::nm, nullptr);
    axes_ = 2;
}

CuboidG::CuboidG() {
    addRealVector("z", z, Units::nm, nullptr);
    axes_ = 3;
}

void LineG::doPrepare() {
    ascending(x);
    ascending(y);
    ascending(z);
}

bool LineG::contains(const Point3& p) const {
    const std::array<double, 2>* pairs[] = {&x, &y, &z};
    for (int a = 0; a < axes_; ++a) {
        const std::array<double, 2>& range = *pairs[a];
        // The range is half open: of two boxes over 0..10 and 10..20, only the second holds 10.
        // Equal bounds hold nothing.
        if (!(range[0] <= p[static_cast<std::size_t>(a)] && p[static_cast<std::size_t>(a)] < range[1]))
            return false;
    }
    return true;
}

bool SolidG::contains(const Point3& p) const {
    if (empty) return false;
    const double tolerance = 1e-8 * Units::nm;
    for (const HalfSpace& h : halfSpaces) {
        // The normal has unit length and points inward, so m is the distance from the plane in
        // nanometre units, positive inside, and can be compared with the tolerance.
        double m = dot(minus(p, h.point), h.normal);
        // Points within the tolerance of the plane count as on it, whichever side rounding put them.
        if ((0 < m && m < tolerance) || (-tolerance < m && m < 0)) m = 0;
        // onPlane says whether the plane itself belongs to the solid.
        if (!(h.onPlane ? m >= 0 : m > 0)) return false;
    }
    for (const Quadric& q : quadrics) {
        const Point3 d = minus(p, q.centre);
        double form = 0;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                form += d[i] * q.matrix[3 * i + j] * d[j];
        // The surface counts as inside. With radius 0, as for a cone, the condition becomes form
        // <= 0, which holds in both halves of the double cone; the half-spaces must cut off the
        // unwanted one.
        if (!(q.radius * q.radius >= form)) return false;
    }
    return true;
}

// The corners must go round the face in order. Seen against the normal they run counterclockwise:
// (0,0), (1,0), (1,1), (0,1) give a normal along the third axis.
SolidG::Face SolidG::makeFace(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    Face f;
    f.corners = {p0, p1, p2, p3};
    for (std::size_t k = 0; k < 3; ++k)
        f.centroid[k] = (p0[k] + p1[k] + p2[k] + p3[k]) / 4;
    const Point3& c = f.centroid;
    Point3 n = cross(minus(p0, c), minus(p1, c));
    double length = std::sqrt(dot(n, n));
    // The first two corners coincide when an edge has shrunk to a point, and the cross product
    // vanishes; the opposite edge then supplies the normal. If that fails too, the face has no
    // area.
    if (!(length > 0)) {
        n = cross(minus(p2, c), minus(p3, c));
        length = std::sqrt(dot(n, n));
    }
    f.valid = true;
    if (length > 0)
        f.normal = {n[0] / length, n[1] / length, n[2] / length};
    else
        f.degenerate = true;
    return f;
}

bool SolidG::onPlaneFor(const Point3& n) {
    // Of a normal and its opposite exactly one yields true, so a plane between two touching solids
    // belongs to one of them. As with the boxes, the lower face along an axis is included and the
    // upper one is not.
    return n[2] > 0 || (n[2] == 0 && (n[1] > 0 || (n[1] == 0 && n[0] >= 0)));
}

void SolidG::addHalfSpace(const Face& face) {
    // The top of a pyramid that ends in a point or an edge has no normal. It can be dropped
    // because the side faces already close the solid there.
    if (face.degenerate) return;
    halfSpaces.push_back({onPlaneFor(face.normal), face.normal, face.centroid});
}

ObeliskG::ObeliskG() {
    const double nm = Units::nm;
    addRealVector("base_x", base_x, nm, nullptr);
    addRealVector("base_y", base_y, nm, nullptr);
    // Without z keys the solid spans -1 to 1 nm in z. The counts let doPrepare() tell this default
    // from given pairs.
    addRealVector("base_z", base_z, nm, &baseZCount).setDefault({-nm, nm});
    addRealVector("top_x", top_x, nm, nullptr);
    addRealVector("top_y", top_y, nm, nullptr);
    addRealVector("top_z", top_z, nm, &topZCount).setDefault({-nm, nm});
}

HexagonObeliskG::HexagonObeliskG() {
    addYesNo("permute", permute).setDefault(false);
}

void ObeliskG::doPrepare() {
    std::array<std::array<double, 2>*, 3> base{&base_x, &base_y, &base_z};
    std::array<std::array<double, 2>*, 3> topPairs{&top_x, &top_y, &top_z};
    for (std::size_t a = 0; a < 3; ++a) {
        ascending(*base[a]);
        ascending(*topPairs[a]);
    }
    // An axis can be the height axis only if both base and top lie in a plane across it.
    const auto flat = [&](std::size_t a) {
        return (*base[a])[0] == (*base[a])[1] && (*topPairs[a])[0] == (*topPairs[a])[1];
    };
    std::size_t t;
    // z is tried first, then y, then x, so when several axes are flat the first of these wins.
    if (baseZCount == 2 && topZCount == 2 && flat(2))
        t = 2;
    else if (flat(1))
        t = 1;
    else if (flat(0))
        t = 0;
    else
        fatalStop("\nERROR: Coordinates of one pair of base and top coordinates must be equal "
                  "(ObeliskG::doPrepare)!\n");
    // Base and top change places as a whole so that corners 0 to 3 form the lower layer; otherwise
    // the face normals would point outward. A base at 20 and a top at 5 become b = 5 and h = 20.
    if ((*base[t])[0] > (*topPairs[t])[0])
        for (std::size_t a = 0; a < 3; ++a)
            std::swap(*base[a], *topPairs[a]);
    const double b = (*base[t])[0], h = (*topPairs[t])[0];

    // The cyclic choice keeps (p, q, t) right-handed for every t, on which the direction of the
    // cross products depends.
    const std::size_t p = (t + 1) % 3, q = (t + 2) % 3;
    std::array<Point3, 8> c{};
    for (int layer = 0; layer < 2; ++layer) {
        const auto& pairs = layer == 0 ? base : topPairs;
        for (int k = 0; k < 4; ++k) {
            // In the corner number, bit 0 selects the upper p, bit 1 the upper q and bit 2 the top
            // layer: corner 6 is top, low p, high q.
            Point3& corner = c[static_cast<std::size_t>(4 * layer + k)];
            corner[t] = layer == 0 ? b : h;
            corner[p] = (*pairs[p])[static_cast<std::size_t>(k % 2)];
            corner[q] = (*pairs[q])[static_cast<std::size_t>(k / 2)];
        }
    }
    for (const Face& face : buildFaces(c))
        addHalfSpace(face);
}

std::vector<SolidG::Face> ObeliskG::buildFaces(const std::array<Point3, 8>& c) const {
    // The order is bottom, top, low p, high p, low q, high q. Reversing the corners of a face
    // would turn its normal outward and leave the solid empty or wrong.
    return {makeFace(c[0], c[1], c[3], c[2]), makeFace(c[7], c[5], c[4], c[6]),
            makeFace(c[0], c[2], c[6], c[4]), makeFace(c[7], c[3], c[1], c[5]),
            makeFace(c[0], c[4], c[5], c[1]), makeFace(c[7], c[6], c[2], c[3])};
}

std::vector<SolidG::Face> HexagonObeliskG::buildFaces(const std::array<Point3, 8>& corners) const {
    std::array<Point3, 8> c = corners;
    if (permute) {
        // Turns the numbering by a quarter turn about the height axis, which moves the hexagon's
        // tips from the q ends to the p ends. A plain exchange of p and q would mirror the corners
        // and flip the normals.
        c = {corners[2], corners[0], corners[3], corners[1], corners[6], corners[4], corners[7], corners[5]};
    }
    // Bottom, top and the two p sides stay as in the obelisk. Four slanted faces replace the q
    // sides, each running from the middle of a q edge to a quarter of the way along a p edge.
    return {makeFace(c[0], c[1], c[3], c[2]),
            makeFace(c[7], c[5], c[4], c[6]),
            makeFace(c[0], c[2], c[6], c[4]),
            makeFace(c[7], c[3], c[1], c[5]),
            makeFace(mid(c[0], c[1]), quarter(c[0], c[2]), quarter(c[4], c[6]), mid(c[4], c[5])),
            makeFace(mid(c[0], c[1]), mid(c[4], c[5]), quarter(c[5], c[7]), quarter(c[1], c[3])),
            makeFace(mid(c[3], c[2]), quarter(c[3], c[1]), quarter(c[7], c[5]), mid(c[7], c[6])),
            makeFace(mid(c[3], c[2]), mid(c[7], c[6]), quarter(c[6], c[4]), quarter(c[2], c[0]))};
}

SemiellipsoidG::SemiellipsoidG() {
    const double nm = Units::nm;
    addRealVector("base_x", base_x, nm, nullptr);
    addRealVector("base_y", base_y, nm, nullptr);
    addRealVector("base_z", base_z, nm, &baseZCount).setDefault({-nm, nm});
    addRealVector("top", top, nm, nullptr).setDefault({0, 0, 0});
}

void SemiellipsoidG::doPrepare() {
    ascending(base_x);
    ascending(base_y);
    // Later matches overwrite earlier ones, so z takes precedence over y and y over x; z counts
    // only when it was given.
    int t = -1;
    if (base_x[0] == base_x[1]) t = 0;
    if (base_y[0] == base_y[1]) t = 1;
    ascending(base_z);
    if (baseZCount == 2 && base_z[0] == base_z[1]) t = 2;
    if (t < 0)
        fatalStop("\nERROR: Coordinates of one pair of base coordinates must be equal "
                  "(SemiellipsoidG::doPrepare)\n");
    const std::size_t w = static_cast<std::size_t>(t);
    const std::array<const std::array<double, 2>*, 3> pairs{&base_x, &base_y, &base_z};
    const double b = (*pairs[w])[0];
    // Zero height or a base of zero width holds nothing.
    if (b == top[w]) empty = true;
    for (std::size_t a = 0; a < 3; ++a)
        if (a != w && (*pairs[a])[0] == (*pairs[a])[1]) empty = true;
    // Has to return before setupQuadric(), which divides by the height and the half-widths.
    if (empty) return;

    const std::size_t p = (w + 1) % 3, q = (w + 2) % 3;
    Point3 c0{}, c1{}, c2{}, c3{};
    for (Point3* corner : {&c0, &c1, &c2, &c3})
        (*corner)[w] = b;
    c0[p] = (*pairs[p])[0], c0[q] = (*pairs[q])[0];
    c1[p] = (*pairs[p])[1], c1[q] = (*pairs[q])[0];
    c2[p] = (*pairs[p])[0], c2[q] = (*pairs[q])[1];
    c3[p] = (*pairs[p])[1], c3[q] = (*pairs[q])[1];
    // The corner order puts the face normal along +w; it must point toward the top.
    Face base = top[w] > b ? makeFace(c0, c1, c3, c2) : makeFace(c0, c2, c3, c1);
    addHalfSpace(base);
    const Point3 down{-base.normal[0], -base.normal[1], -base.normal[2]};
    // The plane through the top, parallel to the base, closes the slab. The ellipsoid only touches
    // it, but a cone is truncated there and loses its other half.
    halfSpaces.push_back({onPlaneFor(down), down, top});
    setupQuadric(t);
}

// Gives the shape in axes (p, q, w) with w as the height, so the quadric formulas are written
// once. For t = 1 the local order is z, x, y.
void SemiellipsoidG::localFrame(int t, std::array<double, 2>& pPair, std::array<double, 2>& qPair,
                                Point3& localTop, double& base) const {
    const std::size_t w = static_cast<std::size_t>(t), p = (w + 1) % 3, q = (w + 2) % 3;
    const std::array<const std::array<double, 2>*, 3> pairs{&base_x, &base_y, &base_z};
    pPair = *pairs[p];
    qPair = *pairs[q];
    localTop = {top[p], top[q], top[w]};
    base = (*pairs[w])[0];
}

void SemiellipsoidG::storeQuadric(int t, const std::array<double, 9>& local, const Point3& localCentre,
                                  double radius) {
    const std::size_t w = static_cast<std::size_t>(t);
    // The inverse of localFrame(): axis[i] is the global axis of local index i. For t = 0 it is
    // {1, 2, 0}, so the local entry (p, w) lands in row 1, column 0.
    const std::array<std::size_t, 3> axis{(w + 1) % 3, (w + 2) % 3, w};
    Quadric quadric{};
    for (std::size_t i = 0; i < 3; ++i) {
        quadric.centre[axis[i]] = localCentre[i];
        for (std::size_t j = 0; j < 3; ++j)
            quadric.matrix[3 * axis[i] + axis[j]] = local[3 * i + j];
    }
    quadric.radius = radius;
    quadrics.push_back(quadric);
}

void SemiellipsoidG::setupQuadric(int t) {
    std::array<double, 2> pp{}, qq{};
    Point3 T{};
    double b = 0;
    localFrame(t, pp, qq, T, b);
    const double cp = (pp[0] + pp[1]) / 2, cq = (qq[0] + qq[1]) / 2;
    const double ap = pp[1] - cp, aq = qq[1] - cq;
    // H is negative when the top lies below the base; the formulas hold for either sign.
    const double H = T[2] - b, dp = T[0] - cp, dq = T[1] - cq;
    // These terms shear the ellipsoid so that its tangent plane at the top is parallel to the
    // base, even when the top is off centre.
    const double mpw = -dp / (H * ap * ap), mqw = -dq / (H * aq * aq);
    // Chosen so that the form is exactly 1 at the top. With ap = 2, H = 4, dp = 1 and dq = 0, mpw
    // is -1/16 and mww 5/64, and the form there is 0.25 - 0.5 + 1.25 = 1.
    const double mww = (1 + dp * dp / (ap * ap) + dq * dq / (aq * aq)) / (H * H);
    const std::array<double, 9> m{1 / (ap * ap), 0, mpw, 0, 1 / (aq * aq), mqw, mpw, mqw, mww};
    // Centred on the base, the ellipsoid cuts the base plane in the ellipse inscribed in the
    // rectangle; the base half-space removes the other half.
    storeQuadric(t, m, {cp, cq, b}, 1);
}

} // namespace semquill
