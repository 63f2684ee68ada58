// One region of the section "structure": a union of shapes, repeated periodically along the axes, and what
// holds inside it: a material with its alloy profile (input/material_types.hpp), a contact or the removal of
// one, and doping and generation profiles (input/region_profiles.hpp). Regions are visited in list order by
// the structure build, so a later region overrides the region index, material and contact of earlier ones,
// while doping and generation add up. Lengths are nanometres, concentrations internal densities.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "input/group.hpp"
#include "input/region_shapes.hpp"

namespace semquill {

class ContactsIn;
class ImpuritiesIn;
class MaterialDb;

using MaterialList = std::vector<std::unique_ptr<MaterialDb>>;

class RegionG : public Group {
  public:
    class ContactG : public Group {
      public:
        ContactG();
        // The list position of the contact of this name (exact comparison); stays -1 with "remove".
        void initIndex(const ContactsIn& contacts);

        int contactNumber = -1;
        std::string name;
        Group remove;
    };

    // Copies of the region along one axis: num copies, the first included, shift apart. shift_profile says
    // which profiles repeat with them, a set of bits: 1 doping, 2 alloys, 4 generation.
    class RepeatG : public Group {
      public:
        RepeatG();

        double shift = 0;
        int num = 1;
        int shift_profile = 3;
    };

    class DopingG : public Group {
      public:
        class DopingTypeG;
        class RemoveG;
        class ConstantG;
        class LinearG;
        class GaussianG;
        class Gaussian1DG;
        class Gaussian2DG;
        class Gaussian3DG;

        DopingG();
        ~DopingG() override;
        void initIndex(const ImpuritiesIn& impurities);
        // The value of species s at point p of a cell of widths w, after start has passed through every
        // profile of the species (or of all species) in list order.
        double concentration(const Point3& p, const Point3& w, int s, double start) const;

        std::vector<std::unique_ptr<DopingTypeG>> profiles;
    };

    class GenerationG : public Group {
      public:
        class ProfileG;
        class RemoveG;
        class ConstantG;
        class LinearG;
        class GaussianG;

        GenerationG();
        ~GenerationG() override;
        double rate(const Point3& p, const Point3& w, double start) const;

        std::vector<std::unique_ptr<ProfileG>> profiles;
    };

    class MaterialTypeG;
    class TernaryConstantG;
    class QuaternaryConstantG;
    class QuinternaryConstantG;
    class TernaryLinearG;
    class QuaternaryLinearG;
    class TernaryPyramidG;
    class QuaternaryPyramidG;
    class TernaryTrumpetG;
    class QuaternaryTrumpetG;
    class ConeG;

    RegionG();
    ~RegionG() override;

    // Resolves the names of the region: material, contact, impurity species.
    void setup(const MaterialList& materials, const ImpuritiesIn& impurities, const ContactsIn& contacts);
    // Whether a copy of the region holds p; image is then p moved back into the first copy.
    bool contains(const Point3& p, Point3& image) const;
    // The point at which the profiles of kind bit (1 doping, 2 alloys, 4 generation) are evaluated: per
    // axis the image's coordinate when that axis repeats the kind, else the point's own.
    Point3 profilePoint(int bit, const Point3& p, const Point3& image) const;

    ContactG contact;
    DopingG doping;
    GenerationG generation;
    std::unique_ptr<MaterialTypeG> materialType;
    std::vector<std::unique_ptr<ShapeG>> shapes;
    std::array<RepeatG, 3> repeat;
};

// An elliptic cone or truncated cone on an axis-parallel base rectangle (key "cone"): the apex lies beyond
// the top point so that the cross-section in the top plane has diminution times the size of the base.
class RegionG::ConeG : public SemiellipsoidG {
  public:
    ConeG();

    double diminution = 0;

  protected:
    void setupQuadric(int t) override;
};

} // namespace semquill
