// The shapes of a structure region: which points of space a region covers. Coordinates are nanometres
// (every coordinate key is read with the nanometre unit), a point is (x, y, z).
//
// Every bounding plane follows one rule, so that two shapes sharing a face never both hold a point of it: a
// point on the plane belongs to the shape exactly when the plane's inward normal is lexicographically
// non-negative (z first, then y, then x). For the boxes that is the half-open interval [lower, upper) on
// every axis. The solids test a point against a list of half-spaces (with a tolerance of 1e-8 nm) and a list
// of quadrics (boundary included, no tolerance).
#pragma once

#include <array>
#include <vector>

#include "input/group.hpp"

namespace semquill {

using Point3 = std::array<double, 3>;

class ShapeG : public Group {
  public:
    virtual bool contains(const Point3& p) const = 0;
};

// All of space.
class EverywhereG : public ShapeG {
  public:
    bool contains(const Point3&) const override { return true; }
};

// A slab x0 <= x < x1; the rectangle adds y, the cuboid z. Each pair is put in ascending order.
class LineG : public ShapeG {
  public:
    LineG();
    bool contains(const Point3& p) const override;

    std::array<double, 2> x{0, 0}, y{0, 0}, z{0, 0};

  protected:
    void doPrepare() override;
    // Number of axes tested, from x on.
    int axes_ = 1;
};

class RectangleG : public LineG {
  public:
    RectangleG();
};

class CuboidG : public RectangleG {
  public:
    CuboidG();
};

// A solid: the intersection of half-spaces and quadrics, built by doPrepare.
class SolidG : public ShapeG {
  public:
    struct HalfSpace {
        bool onPlane;  // a point on the plane is inside
        Point3 normal; // unit length, into the solid
        Point3 point;  // on the plane
    };
    struct Quadric {
        std::array<double, 9> matrix; // symmetric, row after row
        Point3 centre;
        double radius;
    };
    // A face of four corners; its normal (P0 - C) x (P1 - C), or else (P2 - C) x (P3 - C), points into the
    // solid. A face with neither normal is degenerate and gives no half-space.
    struct Face {
        bool valid = false;
        bool degenerate = false;
        std::array<Point3, 4> corners{};
        Point3 normal{};
        Point3 centroid{};
    };

    bool contains(const Point3& p) const override;

    static Face makeFace(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3);
    // On-plane flag of a plane with this inward normal: the normal is lexicographically non-negative.
    static bool onPlaneFor(const Point3& normal);
    void addHalfSpace(const Face& face);

    bool empty = false;
    std::vector<HalfSpace> halfSpaces;
    std::vector<Quadric> quadrics;
};

// The solid between two parallel axis-parallel rectangles (keys "obelisk" and "trapezoid"): one axis, the
// stacking axis, has equal values in both its base pair and its top pair; the side faces join corresponding
// edges. A top of zero width gives a wedge or a pyramid (its degenerate faces are dropped).
class ObeliskG : public SolidG {
  public:
    ObeliskG();

    int baseZCount = 0, topZCount = 0;
    std::array<double, 2> base_x{0, 0}, base_y{0, 0}, base_z{0, 0};
    std::array<double, 2> top_x{0, 0}, top_y{0, 0}, top_z{0, 0};

  protected:
    void doPrepare() override;
    // Corners c0..c3 of the base, c4..c7 of the top, each (p0, q0), (p1, q0), (p0, q1), (p1, q1).
    virtual std::vector<Face> buildFaces(const std::array<Point3, 8>& c) const;
};

// The same two rectangles with the hexagon inscribed in each: two sides on the rectangle's sides through
// c0-c2 and c1-c3, two vertices at the midpoints of the other sides. "permute" turns it by a quarter turn.
class HexagonObeliskG : public ObeliskG {
  public:
    HexagonObeliskG();

    bool permute = false;

  protected:
    std::vector<Face> buildFaces(const std::array<Point3, 8>& c) const override;
};

// Half an ellipsoid standing on an axis-parallel base rectangle (keys "semiellipse" and "semiellipsoid"):
// the equator is the ellipse inscribed in the base, the apex is the top point. The flat axis of the base is
// z when "base_z" has two equal values, else y, else x with equal values.
class SemiellipsoidG : public SolidG {
  public:
    SemiellipsoidG();

    int baseZCount = 0;
    std::array<double, 2> base_x{0, 0}, base_y{0, 0}, base_z{0, 0};
    Point3 top{0, 0, 0};

  protected:
    void doPrepare() override;
    // Appends the quadric; t is the flat axis. The base pairs and the top are reordered into the local axes
    // (p, q, w) = ((t + 1) mod 3, (t + 2) mod 3, t) on the way.
    virtual void setupQuadric(int t);

    // Local copies that setupQuadric reads: base pairs of p and q, the top in (p, q, w), the base value.
    void localFrame(int t, std::array<double, 2>& pPair, std::array<double, 2>& qPair, Point3& localTop,
                    double& base) const;
    // Stores a symmetric matrix and a centre given in (p, q, w) on the axes (x, y, z).
    void storeQuadric(int t, const std::array<double, 9>& local, const Point3& localCentre, double radius);
};

} // namespace semquill
