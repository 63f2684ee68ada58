// Doping and generation profiles of a region. The structure build hands a cell's current value through the
// profiles of a region in list order: each adds its own contribution, "remove" discards what was there.
// Points and cell widths are nanometres; concentrations are internal densities (cm^-3 divided by the cm^3
// unit), rates internal densities per internal time.
//
// A Gaussian varies as exp(-(d / (2 sigma))^2) along every axis whose sigma was given and not at all along
// the others; its value in a cell is the mean over the cell along each such axis, so that the peak is "conc"
// and the integral over space is the dose, conc times the product of 2 sqrt(pi) sigma over the given axes.
#pragma once

#include <array>
#include <string>

#include "input/region_g.hpp"

namespace semquill {

// The geometry of a linear profile: value[0] up to the first point, value[1] beyond the second, linear in
// the projection on the line between them.
struct LinearProfile {
    std::array<double, 2> value{0, 0};
    std::array<double, 2> x{0, 0}, y{0, 0}, z{0, 0};
    Point3 start{}, end{}, direction{};
    double length = 0;
    double slope = 0;

    // Declares the pair keys of the points on group.
    void declarePoints(Group& group);
    // Derives the direction and slope; a line of length 0 stops with message.
    void prepare(const std::string& message);
    double at(const Point3& p) const;
};

// A Gaussian with its peak value; conc stands for a concentration or a rate.
struct GaussianProfile {
    int concGiven = 0;
    std::array<int, 3> sigmaGiven{0, 0, 0};
    double conc = 0;
    double dose = 0;
    Point3 sigma{0, 0, 0};
    Point3 k{0, 0, 0};
    Point3 centre{0, 0, 0};

    // Declares the keys other than the peak value and the dose on group.
    void declareShape(Group& group);
    // Checks the sigmas (a given sigma must be positive, else message, then where the sigma stands in group)
    // and derives k and, from the dose when no peak was given, conc.
    void prepare(const std::string& message, const Group& group);
    // The profile averaged over the cell of widths w around p, as a fraction of the peak.
    double cellFactor(const Point3& p, const Point3& w) const;
};

class RegionG::DopingG::DopingTypeG : public Group {
  public:
    DopingTypeG();
    // The species number of the name among donors, acceptors and charges (exact comparison); -1 without.
    void initIndex(const ImpuritiesIn& impurities);
    virtual double evaluate(const Point3& p, const Point3& w, double start) const = 0;

    int speciesNumber = -1;
    std::string name;
    int nameGiven = 0;

  protected:
    // A peak concentration (internal units) above dopingWarningLevel, set by the given item, is warned of
    // at that item's line; the run goes on.
    void warnHighDoping(const std::string& item, double itemValue, double peak) const;
};

// cm^-3: about the solid solubility of the most soluble dopants in silicon and the III-V compounds.
inline constexpr double dopingWarningLevel = 1e21;

class RegionG::DopingG::RemoveG : public RegionG::DopingG::DopingTypeG {
  public:
    double evaluate(const Point3&, const Point3&, double) const override { return 0; }
};

class RegionG::DopingG::ConstantG : public RegionG::DopingG::DopingTypeG {
  public:
    ConstantG();
    double evaluate(const Point3&, const Point3&, double start) const override { return start + conc; }

    double conc = 0;

  protected:
    void doPrepare() override;
};

class RegionG::DopingG::LinearG : public RegionG::DopingG::DopingTypeG {
  public:
    LinearG();
    double evaluate(const Point3& p, const Point3&, double start) const override {
        return start + profile.at(p);
    }

    LinearProfile profile;

  protected:
    void doPrepare() override;
};

class RegionG::DopingG::GaussianG : public RegionG::DopingG::DopingTypeG {
  public:
    double evaluate(const Point3& p, const Point3& w, double start) const override {
        return start + profile.conc * profile.cellFactor(p, w);
    }

    GaussianProfile profile;

  protected:
    // doseFactor: the unit of the dose, per area, length or number for one, two or three sigmas.
    explicit GaussianG(double doseFactor);
    void doPrepare() override;

  private:
    double doseFactor_;
};

class RegionG::DopingG::Gaussian1DG : public RegionG::DopingG::GaussianG {
  public:
    Gaussian1DG();
};

class RegionG::DopingG::Gaussian2DG : public RegionG::DopingG::GaussianG {
  public:
    Gaussian2DG();
};

class RegionG::DopingG::Gaussian3DG : public RegionG::DopingG::GaussianG {
  public:
    Gaussian3DG();
};

class RegionG::GenerationG::ProfileG : public Group {
  public:
    virtual double evaluate(const Point3& p, const Point3& w, double start) const = 0;
};

class RegionG::GenerationG::RemoveG : public RegionG::GenerationG::ProfileG {
  public:
    double evaluate(const Point3&, const Point3&, double) const override { return 0; }
};

class RegionG::GenerationG::ConstantG : public RegionG::GenerationG::ProfileG {
  public:
    ConstantG();
    double evaluate(const Point3&, const Point3&, double start) const override { return start + rate; }

    double rate = 0;
};

class RegionG::GenerationG::LinearG : public RegionG::GenerationG::ProfileG {
  public:
    LinearG();
    double evaluate(const Point3& p, const Point3&, double start) const override {
        return start + profile.at(p);
    }

    LinearProfile profile;

  protected:
    void doPrepare() override;
};

// One class for "gaussian1D", "gaussian2D" and "gaussian3D"; the dose is read in the unit of the rate.
class RegionG::GenerationG::GaussianG : public RegionG::GenerationG::ProfileG {
  public:
    GaussianG();
    double evaluate(const Point3& p, const Point3& w, double start) const override {
        return start + profile.conc * profile.cellFactor(p, w);
    }

    GaussianProfile profile;

  protected:
    void doPrepare() override;
};

} // namespace semquill
