// The material of a region: one group whose key gives the kind of compound and how its alloy contents vary
// in space: constant, linear between two points, with the angle to an axis ("pyramid") or falling off with
// the distance from an axis ("trumpet"). The group finds its record in the material database by exact name,
// checks that the record's compound kind matches (a bit set, record code AND mask not 0) and that the
// contents obey the sum rule, and returns the contents x, y and z at any point (nm).
#pragma once

#include <array>
#include <string>

#include "input/region_g.hpp"

namespace semquill {

class RegionG::MaterialTypeG : public Group {
  public:
    // "binary": mask 1, all contents 0.
    MaterialTypeG() : MaterialTypeG(1) {}

    void initIndex(const MaterialList& materials);
    void checkMaterial(const MaterialList& materials);

    virtual double alloyX(const Point3&) const { return 0; }
    virtual double alloyY(const Point3&) const { return 0; }
    virtual double alloyZ(const Point3&) const { return 0; }

    int materialNumber = -1;
    std::string name;
    // The kind's mask until checkMaterial replaces it with the record's compound kind code.
    int mask;

  protected:
    explicit MaterialTypeG(int kindMask);
    virtual void checkAlloy() {}
    // The sum rule of the quaternaries of three binaries (mask 8): x + y <= 1, exactly 1 passing.
    void checkQuaternarySum(double x, double y) const;
};

class RegionG::TernaryConstantG : public RegionG::MaterialTypeG {
  public:
    TernaryConstantG();
    double alloyX(const Point3&) const override { return alloy_x; }

    double alloy_x = 0;

  protected:
    explicit TernaryConstantG(int kindMask);
};

class RegionG::QuaternaryConstantG : public RegionG::TernaryConstantG {
  public:
    QuaternaryConstantG();
    double alloyY(const Point3&) const override { return alloy_y; }

    double alloy_y = 0;

  protected:
    explicit QuaternaryConstantG(int kindMask);
    void checkAlloy() override;
};

class RegionG::QuinternaryConstantG : public RegionG::QuaternaryConstantG {
  public:
    QuinternaryConstantG();
    double alloyZ(const Point3&) const override { return alloy_z; }

    double alloy_z = 0;

  protected:
    // The rule is the one of the quaternaries, on x and y only, for records of code 64.
    void checkAlloy() override;
};

// x from (alloy_x[0] at the first point) to (alloy_x[1] at the second), continued with the same slope
// beyond both and bounded to [0, 1].
class RegionG::TernaryLinearG : public RegionG::MaterialTypeG {
  public:
    TernaryLinearG();
    double alloyX(const Point3& p) const override { return linear(alloy_x[0], slope, p); }

    std::array<double, 2> alloy_x{0, 0};
    std::array<double, 2> x{0, 0}, y{0, 0}, z{0, 0};
    Point3 start{}, end{}, direction{};
    double slope = 0;
    double length = 0;

  protected:
    explicit TernaryLinearG(int kindMask);
    void doPrepare() override;
    double linear(double s, double rate, const Point3& p) const;
};

class RegionG::QuaternaryLinearG : public RegionG::TernaryLinearG {
  public:
    QuaternaryLinearG();
    double alloyY(const Point3& p) const override { return linear(alloy_y[0], slope_y, p); }

    std::array<double, 2> alloy_y{0, 0};
    double slope_y = 0;

  protected:
    void doPrepare() override;
    void checkAlloy() override;
};

// The first values of x, y, z are the apex A, the second ones the axis direction D: the content is
// alloy_x[1] along the axis, alloy_x[0] in the plane through A perpendicular to it, in between with the
// squared cosine of the angle to the axis; not bounded.
class RegionG::TernaryPyramidG : public RegionG::TernaryLinearG {
  public:
    TernaryPyramidG();
    double alloyX(const Point3& p) const override { return angular(alloy_x[0], amplitude, p); }

    double amplitude = 0;

  protected:
    explicit TernaryPyramidG(int kindMask);
    void doPrepare() override;
    double angular(double s, double a, const Point3& p) const;
};

class RegionG::QuaternaryPyramidG : public RegionG::TernaryPyramidG {
  public:
    QuaternaryPyramidG();
    double alloyY(const Point3& p) const override { return angular(alloy_y[0], amplitude_y, p); }

    std::array<double, 2> alloy_y{0, 0};
    double amplitude_y = 0;

  protected:
    void doPrepare() override;
    void checkAlloy() override;
};

// Apex and axis as for the pyramid: the content is alloy_x[1] on the axis and falls off toward alloy_x[0]
// with the radial distance r as exp(-r exp(-h / z0) / rho0), h the axial distance from the apex.
class RegionG::TernaryTrumpetG : public RegionG::TernaryPyramidG {
  public:
    TernaryTrumpetG();
    double alloyX(const Point3& p) const override { return trumpet(alloy_x[0], amplitude, p); }

    double z0 = 0, rho0 = 0;

  protected:
    explicit TernaryTrumpetG(int kindMask);
    double trumpet(double s, double a, const Point3& p) const;
    // The pyramid's checks, and length scales z0 and rho0 that are positive: at 0 the decay takes 0 / 0.
    void doPrepare() override;
};

class RegionG::QuaternaryTrumpetG : public RegionG::TernaryTrumpetG {
  public:
    QuaternaryTrumpetG();
    double alloyY(const Point3& p) const override { return trumpet(alloy_y[0], amplitude_y, p); }

    std::array<double, 2> alloy_y{0, 0};
    double amplitude_y = 0;

  protected:
    void doPrepare() override;
    void checkAlloy() override;
};

} // namespace semquill
