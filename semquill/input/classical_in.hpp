// The section "classical": the bands whose classical carrier densities are computed, each chosen by its key
// alone, and four output options groups. Band types are single bits (1 Gamma, 2 X or Delta, 4 L, 8 HH,
// 16 LH, 32 SO), carriers 0 electrons and 1 holes.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "input/group.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

// One valley: its direction, then three principal axes of length 1.
struct ValleyIn {
    std::array<double, 3> direction;
    std::array<std::array<double, 3>, 3> axes;
};

// A band definition. Band classes inherit the group virtually, so that another class can combine a band
// with a group of its own.
class BandIn : public virtual Group {
  public:
    void print() const;

    int type = 0;
    int carrier = 0;
    int numberOfBands = 1;
    int degeneracy = 0;
    bool first = true;
    bool zoneCentre = true;
    int num_unique_valleys = 0;
    std::vector<ValleyIn> valleys;

  protected:
    // Stores the direction as given and each axis divided by its length.
    void addValley(const std::array<double, 3>& direction, const std::array<std::array<double, 3>, 3>& axes);
};

class GammaBandIn : public BandIn {
  public:
    GammaBandIn();
};

class XBandIn : public BandIn {
  public:
    XBandIn();
};

class DeltaBandIn : public XBandIn {
  public:
    DeltaBandIn() { degeneracy = 4; }
};

class LBandIn : public BandIn {
  public:
    LBandIn();
};

// The zone-centre hole bands share one valley record.
class HoleBandIn : public BandIn {
  protected:
    explicit HoleBandIn(int bandType);
};

class HeavyHoleBandIn : public HoleBandIn {
  public:
    HeavyHoleBandIn() : HoleBandIn(8) {}
};

class LightHoleBandIn : public HoleBandIn {
  public:
    LightHoleBandIn() : HoleBandIn(16) {}
};

class SplitOffBandIn : public HoleBandIn {
  public:
    SplitOffBandIn() : HoleBandIn(32) {}
};

class ClassicalIn : public Group {
  public:
    ClassicalIn();
    void print() const;

    OutputOptionsIn output_bandedges;
    OutputOptionsIn output_carrier_densities;
    OutputOptionsIn output_ionized_dopant_densities;
    OutputOptionsIn output_intrinsic_density;
    std::vector<std::unique_ptr<BandIn>> bands;
};

} // namespace semquill
